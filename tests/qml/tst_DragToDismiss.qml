import QtQuick
import QtTest
import BraskVPN

// The drag that closes a full-screen screen, driven by real mouse drags.
TestCase {
    id: testCase
    name: "DragToDismiss"
    when: windowShown
    visible: true
    width: 390
    height: 844

    Component {
        id: screenComponent
        Item {
            id: screen
            property int dismissals: 0
            readonly property alias drag: drag
            anchors.fill: parent
            DragToDismiss {
                id: drag
                onDismissRequested: screen.dismissals += 1
            }
        }
    }

    // A drag from (195, 300) through the given vertical translations, released at the last one.
    function dragThrough(screen, steps) {
        mousePress(screen, 195, 300);
        for (const dy of steps)
            mouseMove(screen, 195, 300 + dy);
        mouseRelease(screen, 195, 300 + steps[steps.length - 1]);
    }

    function test_release_data() {
        return [
            { tag: "150 springs back", steps: [20, 80, 150], dismissals: 0, offsetWhileDragging: 150 },
            { tag: "151 closes", steps: [20, 80, 151], dismissals: 1, offsetWhileDragging: 151 },
            { tag: "down then back to 20", steps: [20, 100, 20], dismissals: 0, offsetWhileDragging: 20 },
            { tag: "down then above the start", steps: [20, 60, -40], dismissals: 0, offsetWhileDragging: 60 },
            { tag: "upwards only", steps: [-20, -200, -300], dismissals: 0, offsetWhileDragging: 0 }
        ];
    }
    function test_release(data) {
        const screen = createTemporaryObject(screenComponent, testCase);
        mousePress(screen, 195, 300);
        for (const dy of data.steps)
            mouseMove(screen, 195, 300 + dy);
        compare(screen.drag.offset, data.offsetWhileDragging);
        mouseRelease(screen, 195, 300 + data.steps[data.steps.length - 1]);
        compare(screen.dismissals, data.dismissals);
        if (data.dismissals === 0)
            tryCompare(screen.drag, "offset", 0);
        else
            compare(screen.drag.offset, 151); // a closing screen stays where it was let go
    }

    function test_shortMoveIsNoDrag() {
        const screen = createTemporaryObject(screenComponent, testCase);
        dragThrough(screen, [4, 8]);
        compare(screen.drag.offset, 0);
        compare(screen.dismissals, 0);
    }
}
