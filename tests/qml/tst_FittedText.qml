import QtQuick
import QtTest
import BraskVPN

// A fitted text in a box narrower than it: it draws itself smaller only as far as it stays readable
// (9 pixels), and past that it wraps, at its own size for a one-line text and breaking a word that is
// wider than the line even at 9 pixels. Widths are set relative to the text's own width at its base
// size, so the cases hold whatever font the machine has.
TestCase {
    id: testCase
    name: "FittedText"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: textComponent
        FittedText {
            baseFont: Texts.system(11)
        }
    }

    readonly property string phrase: "Reconnect automatically after drops"
    readonly property string longWord: "Automatikverbindungswiederherstellung"

    FontMetrics {
        id: metrics
        font: Texts.system(11)
    }

    // share: the box's width as a part of the text's width at 11 pixels. pixels: the size expected.
    // lines: the lines expected (0: more than one).
    function test_fitsWithoutGoingBelowNine_data() {
        return [
            { tag: "one line with room", oneLine: true, text: phrase, share: 1.1, pixels: 11, lines: 1 },
            { tag: "one line a little too wide", oneLine: true, text: phrase, share: 0.95, pixels: 10, lines: 1 },
            { tag: "one line far too wide wraps at its size", oneLine: true, text: phrase, share: 0.6, pixels: 11,
              lines: 0 },
            { tag: "a word too wide shrinks", oneLine: false, text: longWord, share: 0.95, pixels: 10, lines: 1 },
            { tag: "a word too wide at 9 breaks", oneLine: false, text: longWord, share: 0.5, pixels: 9, lines: 0 },
            { tag: "one line of one word too wide at 9 breaks", oneLine: true, text: longWord, share: 0.5,
              pixels: 9, lines: 0 },
        ];
    }
    function test_fitsWithoutGoingBelowNine(data) {
        const width = Math.floor(metrics.advanceWidth(data.text) * data.share);
        const text = createTemporaryObject(textComponent, testCase,
                                           { text: data.text, oneLine: data.oneLine, width: width });
        compare(text.font.pixelSize, data.pixels);
        if (data.lines === 1)
            compare(text.lineCount, 1);
        else
            verify(text.lineCount > 1, "drawn on " + text.lineCount + " line(s)");
        verify(text.contentWidth <= width + 0.5, text.contentWidth + " wide in " + width);
        compare(text.height, text.contentHeight);
        verify(!text.truncated);
    }
}
