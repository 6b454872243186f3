import QtQuick
import BraskVPN

// A text that is never cut, whatever the language. It wraps between words (and after a hyphen); a word
// wider than its box, or with `oneLine` the whole text, draws it just small enough to fit. Give it a
// width, and its face and size as `baseFont` rather than `font`.
Text {
    id: root

    property font baseFont
    property bool oneLine: false

    // The widest piece that has to fit on one line, at the base size.
    readonly property real widestPiece: {
        if (oneLine)
            return metrics.advanceWidth(text);
        let widest = 0;
        for (const piece of text.replace(/-/g, "- ").split(/\s+/))
            widest = Math.max(widest, metrics.advanceWidth(piece));
        return widest;
    }
    readonly property real roomForText: width - leftPadding - rightPadding
    readonly property bool shrunk: roomForText > 0 && widestPiece > roomForText

    font: shrunk ? Texts.resized(baseFont, baseFont.pixelSize * roomForText / widestPiece) : baseFont
    wrapMode: oneLine ? Text.NoWrap : Text.WordWrap

    FontMetrics {
        id: metrics
        font: root.baseFont
    }
}
