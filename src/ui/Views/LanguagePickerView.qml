import QtQuick
import BraskVPN

// The language picker, a sheet over the settings screen: the 24 languages in two titled sections, the
// current one checked. A tap stores the language at once (every screen follows it), then the sheet
// closes 0.3 s later. The close button and Escape close it at once.
FocusScope {
    id: root

    // The shared settings model (SettingsViewModel).
    property QtObject settingsViewModel: null
    // Raw values of the languages whose row has made its entrance; only ever grows.
    property var rowAppeared: ({})

    readonly property string languageRaw: settingsViewModel ? settingsViewModel.selectedLanguageRaw : ""
    readonly property string currentRaw: SettingsChoices.currentLanguage(languageRaw).rawValue
    readonly property alias closeButton: closeButton
    readonly property alias titleText: title.text
    readonly property alias sections: sectionRepeater
    readonly property alias closeTimer: closeTimer
    readonly property alias scroller: scroller
    // Seconds between one row's entrance and the next.
    readonly property real rowStagger: 0.03

    signal dismiss()

    function t(key) {
        return Texts.text(key, languageRaw);
    }

    function choose(rawValue) {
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

    Accessible.role: Accessible.Dialog
    Accessible.name: t("selectLanguage")

    Timer {
        id: closeTimer
        interval: 300
        onTriggered: root.dismiss()
    }

    DragToDismiss {
        id: drag
        onDismissRequested: root.dismiss()
    }

    Rectangle {
        width: root.width
        height: root.height
        color: "black"
        transform: Translate { y: drag.offset }
        // Taps on the empty parts stay on the sheet.
        MouseArea { anchors.fill: parent }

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
