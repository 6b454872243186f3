import QtQuick
import BraskVPN

// The language picker, a sheet over the settings screen: the 24 languages in two titled sections, the
// current one checked. A tap stores the language at once (every screen follows it), then the sheet
// closes 0.3 s later. The close button and Escape close it at once. It opens with the current language in
// view; Up and Down move the keyboard focus from row to row. Wheel turns stay on the sheet.
FocusScope {
    id: root

    // The shared settings model (SettingsViewModel).
    property QtObject settingsViewModel: null
    // Raw values of the languages whose row has made its entrance; only ever grows.
    property var rowAppeared: ({})
    // Opened from the keyboard: the current language's row takes the focus once it has come in.
    property bool focusCurrentRow: false
    // The row of the language current at opening, kept in the middle of the list as it lays itself out
    // until the user moves the list, the focus or picks a language.
    property Item openingRow: null
    property bool followOpeningRow: true
    readonly property real openingRowTop: openingRow ? openingRow.topInList : 0

    readonly property string languageRaw: settingsViewModel ? settingsViewModel.selectedLanguageRaw : ""
    readonly property string currentRaw: SettingsChoices.currentLanguage(languageRaw).rawValue
    readonly property alias closeButton: closeButton
    readonly property alias titleText: title.text
    readonly property alias sections: sectionRepeater
    readonly property alias closeTimer: closeTimer
    readonly property alias scroller: scroller
    readonly property alias drag: drag
    readonly property real dragOffset: drag.offset
    // Seconds between one row's entrance and the next.
    readonly property real rowStagger: 0.03

    signal dismiss()

    function t(key) {
        return Texts.text(key, languageRaw);
    }

    function choose(rawValue) {
        followOpeningRow = false;
        Haptics.freshLightImpact();
        settingsViewModel.selectedLanguageRaw = rawValue;
        settingsViewModel.syncToSharedDefaults();
        closeTimer.start();
    }

    function markAppeared(rawValue) {
        if (rowAppeared[rawValue] === true)
            return;
        const next = Object.assign({}, rowAppeared);
        next[rawValue] = true;
        rowAppeared = next;
    }

    // Unless the user has put the focus on a control of the sheet meanwhile, or closed the sheet: sliding
    // away it takes no input and has given the focus back.
    function focusOpeningRow() {
        if (!focusCurrentRow || !enabled)
            return;
        const focused = Window.activeFocusItem;
        for (let it = focused; it && focused !== root; it = it.parent) {
            if (it === root)
                return;
        }
        ModalFocus.give(openingRow, Qt.TabFocusReason);
    }

    function showOpeningRow() {
        if (!openingRow || !followOpeningRow)
            return;
        const centred = openingRow.topInList + openingRow.height / 2 - scroller.height / 2;
        scroller.contentY = Math.max(0, Math.min(centred, scroller.contentHeight - scroller.height));
    }
    onOpeningRowTopChanged: showOpeningRow()

    // Every row of both sections, top to bottom.
    function allRows() {
        const rows = [];
        for (let s = 0; s < sectionRepeater.count; ++s) {
            const section = sectionRepeater.itemAt(s);
            for (let i = 0; section && i < section.rows.count; ++i)
                rows.push(section.rows.itemAt(i));
        }
        return rows;
    }

    // The focus goes one row up or down (from outside the rows: to the current language); rows not yet
    // shown are passed over, and nothing is chosen.
    function moveRowFocus(step) {
        followOpeningRow = false;
        const rows = allRows().filter(row => row.enabled);
        if (rows.length === 0)
            return;
        const from = rows.findIndex(row => row.activeFocus);
        let to = from + step;
        if (from < 0) {
            to = rows.findIndex(row => row.isSelected);
            if (to < 0)
                to = step > 0 ? 0 : rows.length - 1;
        }
        rows[Math.max(0, Math.min(rows.length - 1, to))].forceActiveFocus(Qt.TabFocusReason);
    }
    Keys.onUpPressed: moveRowFocus(-1)
    Keys.onDownPressed: moveRowFocus(1)

    Accessible.role: Accessible.Dialog
    Accessible.name: t("selectLanguage")

    Timer {
        id: closeTimer
        interval: 300
        onTriggered: root.dismiss()
    }

    DragToDismiss {
        id: drag
        flickable: scroller
        onDismissRequested: root.dismiss()
        onListDragStarted: root.followOpeningRow = false
    }

    Rectangle {
        width: root.width
        height: root.height
        color: "black"
        transform: Translate { y: drag.offset }
        // Taps on the empty parts stay on the sheet, and so do wheel turns past the ends of the list:
        // the screen under the sheet does not scroll.
        MouseArea {
            anchors.fill: parent
            onWheel: (wheel) => wheel.accepted = true
        }

        CloseButton {
            id: closeButton
            x: 20
            y: 16
            onClicked: root.dismiss()
        }

        FittedText {
            id: title
            x: 20
            y: closeButton.y + closeButton.height + 12
            width: parent.width - 40
            text: root.t("selectLanguage")
            baseFont: Texts.dotMatrix(24)
            color: "white"
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Flickable {
            id: scroller
            anchors.top: title.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            onHeightChanged: root.showOpeningRow()
            onContentHeightChanged: root.showOpeningRow()
            onMovementStarted: root.followOpeningRow = false

            Column {
                id: column
                width: scroller.width
                spacing: 24

                Repeater {
                    id: sectionRepeater
                    model: [
                        { titleKey: "cisSection", languages: SettingsChoices.languages("cis") },
                        { titleKey: "internationalSection", languages: SettingsChoices.languages("international") }
                    ]

                    SettingsSection {
                        id: section
                        required property var modelData
                        readonly property alias rows: rowRepeater
                        title: root.t(modelData.titleKey)
                        spacing: 8
                        itemSpacing: 6

                        Repeater {
                            id: rowRepeater
                            model: section.modelData.languages

                            LanguageRow {
                                id: row
                                required property var modelData
                                // The rows come in one after another down both sections.
                                readonly property int entranceDelay: Math.round(modelData.position * root.rowStagger * 1000)
                                readonly property bool appeared: root.rowAppeared[modelData.rawValue] === true
                                // Where the row sits in the list's content, followed while it lays out.
                                readonly property real topInList: section.y + parent.y + y
                                width: parent.width
                                language: modelData
                                isSelected: root.currentRaw === modelData.rawValue
                                onAction: root.choose(modelData.rawValue)

                                // No tap or keyboard focus before the row has come in.
                                enabled: appeared
                                opacity: appeared ? 1 : 0
                                Behavior on opacity { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
                                property real shift: appeared ? 0 : 30
                                Behavior on shift { SpringNumberAnimation { response: 0.4; dampingFraction: 0.8 } }
                                transform: Translate { x: row.shift }

                                Timer {
                                    running: true
                                    interval: row.entranceDelay
                                    onTriggered: root.markAppeared(row.modelData.rawValue)
                                }

                                Component.onCompleted: if (isSelected) root.openingRow = row
                                onAppearedChanged: if (appeared && row === root.openingRow) root.focusOpeningRow()
                            }
                        }
                    }
                }

                Item { width: 1; height: 40 }
            }
        }
    }

    FocusScroller { flickable: scroller }

    // Tab stays on this screen while it is shown.
    FocusTrap { id: focusTrap; scope: root; first: closeButton }
    Keys.onTabPressed: (event) => focusTrap.move(event, true)
    Keys.onBacktabPressed: (event) => focusTrap.move(event, false)

    Keys.onEscapePressed: (event) => {
        event.accepted = true;
        root.dismiss();
    }
}
