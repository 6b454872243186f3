import QtQuick
import BraskVPN

// The settings screen, a full-screen cover over the home screen: the interface language (opens the
// language picker as a sheet), the three connection switches, the four DNS providers and the about box.
// Every change is stored at once; the tunnel's settings are copied to the shared defaults right after.
// Closed by its close or done button, Escape, or a downward drag of more than 150 points.
FocusScope {
    id: root

    // The shared settings model (SettingsViewModel).
    property QtObject settingsViewModel: null
    property bool showLanguagePicker: false
    // The language row was in keyboard focus when it opened the picker.
    property bool pickerOpenedByKeyboard: false
    // Entrance of the sections general, connection, DNS and about, in that order.
    property var sectionAppeared: [false, false, false, false]

    readonly property string languageRaw: settingsViewModel ? settingsViewModel.selectedLanguageRaw : ""
    readonly property var currentLanguage: SettingsChoices.currentLanguage(languageRaw)
    readonly property string currentDNS: SettingsChoices.currentDNS(settingsViewModel ? settingsViewModel.selectedDNSRaw : "")
    readonly property real dragOffset: drag.offset
    // Nothing of the screen under it shows (the home screen may stop drawing).
    readonly property bool coversWholeWindow: drag.offset <= 0
    readonly property alias drag: drag
    readonly property alias closeButton: closeButton
    readonly property alias doneButton: doneButton
    readonly property alias languageButton: languageButton
    readonly property alias toggles: toggleRepeater
    readonly property alias dnsCards: dnsRepeater
    readonly property alias privacyRow: privacyRow
    readonly property alias versionText: versionValue.text
    readonly property alias titleText: title.text
    readonly property alias pickerLoader: picker
    readonly property alias scroller: scroller

    // The cover closes; the owner takes the screen away.
    signal dismiss()

    // A row of the about box: a label at the leading edge, its value at the trailing edge.
    component AboutRow: Item {
        id: aboutRow
        property string label: ""
        default property alias trailing: trailingSlot.data
        width: parent ? parent.width : 0
        height: Math.max(labelText.implicitHeight, trailingSlot.childrenRect.height) + 28
        // Up to the value, with room between them.
        FittedText {
            id: labelText
            x: 16
            width: trailingSlot.x - 12 - x
            anchors.verticalCenter: parent.verticalCenter
            text: aboutRow.label
            baseFont: Texts.dotMatrix(14)
            color: "white"
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    component AboutDivider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Qt.rgba(1, 1, 1, 0.1)
    }

    function t(key) {
        return Texts.text(key, languageRaw);
    }

    function markSectionAppeared(index) {
        const next = sectionAppeared.slice();
        next[index] = true;
        sectionAppeared = next;
    }

    // A switch's two-way value and its change: store, store again, then copy to the shared defaults.
    function storeSetting(name, value) {
        settingsViewModel[name] = value;
    }
    function settingChanged(name, value) {
        settingsViewModel[name] = value;
        settingsViewModel.syncToSharedDefaults();
    }
    function pickDNS(rawValue) {
        settingsViewModel.selectedDNSRaw = rawValue;
        settingsViewModel.syncToSharedDefaults();
    }

    // While the language picker is up (or still sliding away), drags on it are its own: this screen's
    // handler would otherwise take them from the picker's list and move both.
    DragToDismiss {
        id: drag
        flickable: scroller
        enabled: !picker.active
        onDismissRequested: root.dismiss()
    }

    // The dialog screen readers see, beside (not around) the picker's: while the picker is up the focus
    // is in the picker, so only the picker reads as focused.
    FocusScope {
        id: screen
        width: root.width
        height: root.height
        focus: true
        transform: Translate { y: drag.offset }
        Accessible.role: Accessible.Dialog
        Accessible.name: root.t("settings")

        Rectangle {
            anchors.fill: parent
            color: "black"
            // Taps on the empty parts stay on this screen.
            MouseArea { anchors.fill: parent }
        }

        Item {
            id: header
            x: 20
            y: 16
            width: parent.width - 40
            height: 32

            CloseButton {
                id: closeButton
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.dismiss()
            }

            Item {
                id: doneButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: doneLabel.implicitWidth
                height: 32
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: doneLabel.text
                Accessible.focusable: true
                Accessible.onPressAction: if (doneButton.enabled) root.dismiss()

                Text {
                    id: doneLabel
                    anchors.centerIn: parent
                    text: root.t("done")
                    font: Texts.dotMatrix(14)
                    color: "white"
                }
                FocusRing { cornerRadius: 4 }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: root.dismiss()
                }
                Keys.onSpacePressed: root.dismiss()
                Keys.onReturnPressed: root.dismiss()
                Keys.onEnterPressed: root.dismiss()
            }
        }

        Flickable {
            id: scroller
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: column.height + 8
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                y: 8
                width: scroller.width
                spacing: 28

                FittedText {
                    id: title
                    x: 20
                    width: parent.width - 40
                    text: root.t("settings")
                    baseFont: Texts.dotMatrix(28)
                    color: "white"
                    horizontalAlignment: Text.AlignLeft
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                SettingsSection {
                    title: root.t("general")
                    appeared: root.sectionAppeared[0]

                    CardButton {
                        id: languageButton
                        width: parent.width
                        onActivated: {
                            root.pickerOpenedByKeyboard = activeFocus;
                            root.showLanguagePicker = true;
                        }
                        Accessible.name: root.t("language") + ", " + root.currentLanguage.nativeName

                        Row {
                            width: parent.width
                            spacing: 14
                            Text {
                                id: languageFlag
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.currentLanguage.flag
                                font: Texts.emoji(22)
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - languageFlag.width - chevron.width - 2 * 14
                                spacing: 2
                                FittedText {
                                    width: parent.width
                                    text: root.t("language")
                                    baseFont: Texts.dotMatrix(14)
                                    color: "white"
                                }
                                FittedText {
                                    width: parent.width
                                    text: root.currentLanguage.nativeName
                                    baseFont: Texts.system(11)
                                    color: Theme.gray
                                }
                            }
                            SymbolIcon {
                                id: chevron
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 14
                                name: "chevron.right"
                                color: Theme.gray
                            }
                        }
                    }
                }

                SettingsSection {
                    title: root.t("connection")
                    appeared: root.sectionAppeared[1]

                    Repeater {
                        id: toggleRepeater
                        model: [
                            { icon: "arrow.triangle.2.circlepath", key: "autoConnect", subtitleKey: "autoConnectDesc", setting: "autoConnect" },
                            { icon: "shield.slash", key: "killSwitch", subtitleKey: "killSwitchDesc", setting: "killSwitch" },
                            { icon: "arrow.uturn.right", key: "bypassRussianSites", subtitleKey: "bypassDesc", setting: "bypassRussianSites" }
                        ]
                        SettingsToggleRow {
                            required property var modelData
                            width: parent.width
                            icon: modelData.icon
                            title: root.t(modelData.key)
                            subtitle: root.t(modelData.subtitleKey)
                            isOn: root.settingsViewModel ? root.settingsViewModel[modelData.setting] === true : false
                            onIsOnEdited: (value) => root.storeSetting(modelData.setting, value)
                            onChanged: (value) => root.settingChanged(modelData.setting, value)
                        }
                    }
                }

                SettingsSection {
                    title: root.t("dns")
                    appeared: root.sectionAppeared[2]

                    Repeater {
                        id: dnsRepeater
                        model: SettingsChoices.dnsProviders()
                        DNSProviderCard {
                            required property var modelData
                            width: parent.width
                            provider: modelData
                            isSelected: root.currentDNS === modelData.rawValue
                            onAction: root.pickDNS(modelData.rawValue)
                        }
                    }
                }

                SettingsSection {
                    title: root.t("about")
                    appeared: root.sectionAppeared[3]

                    Rectangle {
                        width: parent.width
                        height: aboutRows.height
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.05)

                        Column {
                            id: aboutRows
                            width: parent.width

                            AboutRow {
                                label: root.t("version")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: label + ", " + versionValue.text
                                Text {
                                    id: versionValue
                                    text: AboutInfo.versionText
                                    font: Texts.monospaced(13)
                                    color: Theme.gray
                                }
                            }
                            AboutDivider {}
                            AboutRow {
                                label: root.t("developer")
                                Accessible.role: Accessible.StaticText
                                Accessible.name: label + ", " + developerValue.text
                                Text {
                                    id: developerValue
                                    text: "VELTRANO"
                                    font: Texts.dotMatrix(13)
                                    color: Theme.gray
                                }
                            }
                            AboutDivider {}
                            // Only with a valid https address; opened through the web-URL gate.
                            CardButton {
                                id: privacyRow
                                readonly property url address: AboutInfo.privacyUrl
                                visible: address.toString() !== ""
                                width: parent.width
                                horizontalPadding: 0
                                verticalPadding: 0
                                fillColor: "transparent"
                                Accessible.role: Accessible.Link
                                Accessible.name: root.t("privacyPolicy")
                                onActivated: UrlOpener.open(address)

                                AboutRow {
                                    label: root.t("privacyPolicy")
                                    SymbolIcon {
                                        width: 12
                                        height: 12
                                        name: "arrow.up.right"
                                        color: Theme.gray
                                    }
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 40 }
            }
        }
    }

    // The language picker, a sheet over this screen, built only while it is shown.
    SlideUpLoader {
        id: picker
        shown: root.showLanguagePicker
        opener: languageButton
        sourceComponent: LanguagePickerView {
            settingsViewModel: root.settingsViewModel
            focusCurrentRow: root.pickerOpenedByKeyboard
            onDismiss: root.showLanguagePicker = false
        }
    }

    Keys.onEscapePressed: root.dismiss()


    // Tabbing to a control below the fold scrolls it into view.
    FocusScroller { flickable: scroller }

    // Tab stays on this screen while it is shown.
    FocusTrap { id: focusTrap; scope: root; first: closeButton }
    Keys.onTabPressed: (event) => focusTrap.move(event, true)
    Keys.onBacktabPressed: (event) => focusTrap.move(event, false)

    // The sections come in one after another, 0.08 s apart, at every opening.
    Repeater {
        model: 4
        Item {
            required property int index
            Timer {
                running: true
                interval: index * 80
                onTriggered: root.markSectionAppeared(index)
            }
        }
    }
}
