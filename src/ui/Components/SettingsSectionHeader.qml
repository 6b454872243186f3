import QtQuick
import BraskVPN

// The small grey title over a group of settings; the caller passes it already translated. A long one
// wraps rather than being cut.
FittedText {
    property string title: ""

    text: title
    width: parent ? parent.width : implicitWidth
    leftPadding: 4
    rightPadding: 4
    baseFont: Texts.dotMatrix(12)
    color: Theme.gray
    // At the leading edge whatever the script's direction.
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
