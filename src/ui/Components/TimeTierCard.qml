import QtQuick
import Qt5Compat.GraphicalEffects
import BraskVPN

// One selectable ad package of the earn-time screen: its symbol, how many ads for how much time, the time
// per ad, and the "BEST VALUE" and bonus badges. The selected card is brighter, outlined, glowing and a
// little larger. A tap (or Space / Enter) plays a medium haptic and emits `action`.
Item {
    id: root

    // "tier1", "tier2" or "tier3".
    property string tier: "tier1"
    property bool isSelected: false

    signal action()

    // What each package shows; the per-ad minutes are the package's seconds per ad over 60.
    readonly property var content: ({
        tier1: { symbol: "bolt.fill", ads: "1 AD", time: "30 MIN", minutesPerAd: 30, bonus: 0, best: false },
        tier2: { symbol: "timer", ads: "2 ADS", time: "90 MIN", minutesPerAd: 45, bonus: 50, best: false },
        tier3: { symbol: "flame.fill", ads: "4 ADS", time: "4 HRS", minutesPerAd: 60, bonus: 100, best: true }
    })[tier] || ({ symbol: "", ads: "", time: "", minutesPerAd: 0, bonus: 0, best: false })

    readonly property string perAdText: qsTr("%1m/ad").arg(content.minutesPerAd)
    readonly property string bonusText: content.bonus > 0 ? qsTr("+%1%").arg(content.bonus) : ""
    readonly property alias bestValueBadge: bestValue
    readonly property alias bonusBadge: bonus
    readonly property alias face: face

    implicitHeight: stack.implicitHeight + 28
    activeFocusOnTab: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: [content.ads, content.time, perAdText, content.best ? qsTr("BEST VALUE") : "", bonusText]
                     .filter(part => part !== "").join(", ")
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.selected: isSelected
    Accessible.focusable: true
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onPressAction: if (root.enabled) root.tap()
    // A radio button lists Toggle first: a screen reader's activate runs it, so it selects as a tap does.
    Accessible.onToggleAction: if (root.enabled) root.tap()

    function tap() {
        Haptics.mediumImpact();
        action();
    }

    // Everything drawn shrinks a little when not selected; the selected card fills the card's own box,
    // so the box a screen reader is told about covers the card in both states (1.02 to 0.98, as one).
    Item {
        id: face
        anchors.fill: parent
        scale: root.isSelected ? 1 : 0.98 / 1.02
        Behavior on scale { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }

        RectangularGlow {
            anchors.fill: card
            glowRadius: 12
            cornerRadius: card.radius + glowRadius
            color: Qt.rgba(1, 1, 1, 0.15)
            opacity: root.isSelected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
        }

        Rectangle {
            id: card
            anchors.fill: parent
            radius: 12
            color: root.isSelected ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: root.isSelected ? Qt.rgba(1, 1, 1, 0.5) : Qt.rgba(1, 1, 1, 0.08)
            Behavior on color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
            Behavior on border.color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
        }

        Column {
            id: stack
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 6

            // Top line: the badge on the largest package, else a blank of the same height.
            Item {
                width: parent.width
                height: 20
                Badge {
                    id: bestValue
                    anchors.centerIn: parent
                    visible: root.content.best
                    text: qsTr("BEST VALUE")
                    font: Texts.system(9, Font.Bold)
                }
            }

            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                name: root.content.symbol
                color: root.isSelected ? "white" : Theme.gray
                Behavior on color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
            }

            Item {
                width: parent.width
                height: adsText.implicitHeight + 2
                Text {
                    id: adsText
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.content.ads
                    font: Texts.dotMatrix(12)
                    color: root.isSelected ? "white" : Theme.gray
                    Behavior on color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
                }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.content.time
                font: Texts.dotMatrix(20)
                color: "white"
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.perAdText
                font: Texts.system(10)
                color: Theme.gray
            }

            // Bottom line: the bonus of the larger packages, else a blank of the same height.
            Item {
                width: parent.width
                height: 22
                Badge {
                    id: bonus
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.bonusText !== ""
                    text: root.bonusText
                    font: Texts.system(11, Font.Bold)
                }
            }
        }
    }

    FocusRing { cornerRadius: card.radius }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tap()
    }

    Keys.onSpacePressed: root.tap()
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()
}
