import QtQuick
import BraskVPN

// A text that is never cut and never drawn too small to read, whatever the language. It wraps between
// words (and after a hyphen); a word wider than its line draws the text just small enough to fit, down
// to `smallestPixelSize`, and a word still too wide at that size breaks where the line ends. With
// `oneLine` the whole text stays on one line, drawn smaller where needed, as long as that keeps it
// at `smallestPixelSize` or more; otherwise it wraps at its own size, as a text without `oneLine` does,
// and grows taller. Give it a width, and its face and size as `baseFont` rather than `font`.
Text {
    id: root

    property font baseFont
    property bool oneLine: false
    // Below this a text is hard to read at 1:1: it wraps instead of shrinking further.
    readonly property int smallestPixelSize: 9

    readonly property real roomForText: width - leftPadding - rightPadding
    readonly property real lineWidth: metrics.advanceWidth(text)
    readonly property real widestWord: {
        let widest = 0;
        for (const piece of text.replace(/-/g, "- ").split(/\s+/))
            widest = Math.max(widest, metrics.advanceWidth(piece));
        return widest;
    }
    // The widest piece that has to fit on one line, at the base size.
    readonly property real widestPiece: oneLine ? lineWidth : widestWord

    // The size at which `needed` points of base-size text fit the room: the base size when it fits.
    function sizeToFit(needed) {
        return roomForText > 0 && needed > roomForText ? baseFont.pixelSize * roomForText / needed
                                                       : baseFont.pixelSize;
    }
    readonly property bool staysOnOneLine: oneLine && sizeToFit(lineWidth) >= smallestPixelSize
    readonly property real fittedPixelSize: staysOnOneLine
        ? sizeToFit(lineWidth) : Math.min(baseFont.pixelSize, Math.max(smallestPixelSize, sizeToFit(widestWord)))
    // A word wider than the line even at the smallest size.
    readonly property bool breaksWords: !staysOnOneLine && sizeToFit(widestWord) < smallestPixelSize

    font: fittedPixelSize < baseFont.pixelSize ? Texts.resized(baseFont, fittedPixelSize) : baseFont
    wrapMode: staysOnOneLine ? Text.NoWrap : breaksWords ? Text.Wrap : Text.WordWrap

    FontMetrics {
        id: metrics
        font: root.baseFont
    }
}
