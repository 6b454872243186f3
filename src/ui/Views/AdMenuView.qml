import QtQuick
import Qt5Compat.GraphicalEffects
import BraskVPN

// The earn-time screen, shown as a full-screen cover: pick one of the three ad packages and watch its
// ads to earn connection time. While a run plays a progress view replaces the cards; when time was
// earned a reward overlay covers everything, keeps the keyboard, and the screen closes itself 2 s after
// the run. Closes by its close button, Escape, a drag of more than 150 points down, or a tap (Return,
// Space) on the reward; every way out resets the ad flow (on destruction), so the next opening starts
// clean.
FocusScope {
    id: root

    // The shared models: the ad flow, the settings (language) and the home view model (selected
    // server; the flow reconnects through it after a reward).
    property QtObject adMenuViewModel: null
    property QtObject settingsViewModel: null
    property QtObject homeViewModel: null

    // Asks the presenter to close the cover; emitted once at most.
    signal dismissRequested()

    // Entrance state.
    property real heroScale: 0.6
    property real titleOpacity: 0
    property bool plansAppeared: false
    property bool ctaAppeared: false
    // A run asked for by this screen has not reported its end yet (keeps a second tap from starting
    // another run before the flow shows it is busy).
    property bool runPending: false
    property bool dismissed: false
    // Asked to close, or closing (the presenter disables a screen on its way out), or under the ad (the
    // window disables what the ad covers): such a screen takes no keyboard focus and starts no run.
    readonly property bool takesInput: !dismissed && enabled

    readonly property string languageRaw: settingsViewModel ? settingsViewModel.selectedLanguageRaw : ""
    readonly property string selectedTier: adMenuViewModel ? adMenuViewModel.selectedTier : "tier2"
    readonly property bool isWatchingAds: adMenuViewModel ? adMenuViewModel.isWatchingAds : false
    readonly property bool showSuccess: adMenuViewModel ? adMenuViewModel.showSuccess : false
    readonly property string errorMessage: adMenuViewModel ? adMenuViewModel.errorMessage : ""
    readonly property int adsInTier: ({ tier1: 1, tier2: 2, tier3: 4 })[selectedTier] || 0
    readonly property string errorText: errorTextOf(errorMessage)
    // Nothing beneath shows (the presenter may stop drawing it) until a drag moves the screen down.
    readonly property bool coversWholeWindow: drag.offset <= 0
    readonly property real dragOffset: drag.offset

    readonly property real outerRingRotation: 360 * ((timeline.time / 30) % 1)
    readonly property real innerRingRotation: -360 * ((timeline.time / 20) % 1)
    readonly property real heroBreathScale: 1 + 0.05 * breath(timeline.time, 3)

    readonly property alias drag: drag
    readonly property alias closeButton: closeButton
    readonly property alias watchButton: watchButton
    readonly property alias tierCards: tierCards
    readonly property alias markers: markers
    readonly property alias progressLabel: progressLabel
    readonly property alias loadingRow: loadingRow
    readonly property alias rewardOverlay: rewardOverlay
    readonly property alias errorLabel: errorLabel
    readonly property alias mainColumn: mainColumn
    readonly property alias progressView: progressView
    readonly property alias particles: particles
    readonly property alias scroller: scroll

    function text(key) {
        return Texts.text(key, languageRaw);
    }

    Accessible.role: Accessible.Dialog
    Accessible.name: text("earnTime")

    function errorTextOf(code) {
        if (code === "DAILY_LIMIT")
            return text("dailyLimitReached");
        if (code === "AD_LOAD_FAILED")
            return "Failed to load ad. Try again.";
        return code;
    }

    // 0 → 1 → 0 over 2 × `half` seconds of animation time, eased in and out each way.
    function breath(time, half) {
        const phase = (time / half) % 2;
        const p = phase <= 1 ? phase : 2 - phase;
        return 0.5 - 0.5 * Math.cos(Math.PI * p);
    }

    function dismiss() {
        if (dismissed)
            return;
        dismissed = true;
        dismissRequested();
    }

    function close() {
        Haptics.lightImpact();
        dismiss();
    }

    function selectTier(tier) {
        if (adMenuViewModel)
            adMenuViewModel.selectedTier = tier;
    }

    function watch() {
        // The reward covers the button, and a closing screen starts nothing; a screen reader can still
        // reach the button beneath.
        if (showSuccess || !takesInput)
            return;
        Haptics.successNotification();
        if (runPending || isWatchingAds || !adMenuViewModel)
            return;
        // Marked before the call: a run refused at once (the daily limit) reports its end inside it.
        runPending = true;
        if (!adMenuViewModel.watchRewardedAds(selectedTier, homeViewModel))
            runPending = false;
    }

    Connections {
        target: root.adMenuViewModel
        function onRunFinished() {
            if (!root.runPending)
                return;
            root.runPending = false;
            if (root.adMenuViewModel.showSuccess)
                autoClose.start();
        }
    }
    Timer {
        id: autoClose
        interval: 2000
        onTriggered: root.dismiss()
    }

    Component.onDestruction: {
        dismissed = true;
        if (adMenuViewModel)
            adMenuViewModel.reset();
    }
    // Back from the progress view, the keyboard finds the watch button again, unless the reward covers
    // it (it keeps the focus until the screen closes) or the screen has closed (its opener has it then).
    onIsWatchingAdsChanged: if (!isWatchingAds && !showSuccess && takesInput) ModalFocus.give(watchButton)

    // Drives the rings and the breathing from 0 at each opening.
    AmbientTimeline {
        id: timeline
        running: root.visible
    }

    // The whole screen follows a downward drag.
    transform: Translate { y: drag.offset }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: -drag.offset // the black also covers the gap the drag opens above
        color: "black"
    }

    AdBackgroundEffect {
        id: particles
        anchors.fill: parent
        particleCount: 50
        Accessible.ignored: true
    }

    // Takes every touch the controls leave, so nothing reaches the home screen beneath.
    MouseArea { anchors.fill: parent }

    // A downward drag anywhere moves the screen and closes it, only while no run plays; over the
    // scrolled column it scrolls back first.
    DragToDismiss {
        id: drag
        enabled: !root.isWatchingAds
        flickable: scroll
        onDismissRequested: root.dismiss()
    }

    // Main column: header, then the scrolling content. Replaced by the progress view during a run, when
    // no control of it may act (a screen reader still reaches them).
    Item {
        id: mainColumn
        anchors.fill: parent
        visible: !root.isWatchingAds
        enabled: !root.isWatchingAds

        Item {
            id: header
            x: 20
            y: 16
            width: parent.width - 40
            height: 32

            CloseButton {
                id: closeButton
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Close"
                onClicked: root.close()
            }

            Badge {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                horizontalPadding: 12
                verticalPadding: 5
                text: root.text("freeTime")
                font: Texts.dotMatrix(12)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Flickable {
            id: scroll
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: content.height
            boundsBehavior: Flickable.StopAtBounds
            // A column that fits leaves vertical drags to the drag to dismiss.
            interactive: contentHeight > height
            clip: true

            Column {
                id: content
                width: scroll.width
                topPadding: 8
                spacing: 24

                Item {
                    id: hero
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 200
                    height: 200
                    scale: root.heroScale * root.heroBreathScale
                    Accessible.ignored: true

                    // A faint white glow, even inside 20 points and fading linearly to nothing at 100.
                    RadialGradientDisc {
                        anchors.fill: parent
                        color: Qt.rgba(1, 1, 1, 0.08)
                        startRadius: 20
                        endRadius: 100
                    }
                    DottedCircleShape {
                        anchors.centerIn: parent
                        width: 150
                        height: 150
                        dotCount: 32
                        color: Qt.rgba(1, 1, 1, 0.3)
                        rotation: root.outerRingRotation
                    }
                    DottedCircleShape {
                        anchors.centerIn: parent
                        width: 100
                        height: 100
                        dotCount: 20
                        color: Qt.rgba(1, 1, 1, 0.5)
                        rotation: root.innerRingRotation
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        name: "hourglass.circle"
                        blur: 8
                        color: Qt.rgba(1, 1, 1, 0.6)
                    }
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        name: "hourglass.circle"
                        color: "white"
                    }
                }

                Column {
                    width: parent.width - 40
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    opacity: root.titleOpacity

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.text("earnTime")
                        font: Texts.dotMatrix(26)
                        color: "white"
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.text("earnTimeSubtitle")
                        font: Texts.system(13)
                        color: Theme.gray
                        wrapMode: Text.Wrap
                    }
                }

                Row {
                    id: tierRow
                    x: 20
                    width: parent.width - 40
                    spacing: 10
                    opacity: root.plansAppeared ? 1 : 0
                    property real shift: root.plansAppeared ? 0 : 30
                    Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
                    Behavior on shift { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
                    transform: Translate { y: tierRow.shift }

                    Repeater {
                        id: tierCards
                        model: ["tier1", "tier2", "tier3"]
                        TimeTierCard {
                            required property string modelData
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            width: (tierRow.width - 2 * tierRow.spacing) / 3
                            height: implicitHeight
                            tier: modelData
                            isSelected: root.selectedTier === modelData
                            onAction: root.selectTier(modelData)
                            Keys.onLeftPressed: root.moveSelection(-1)
                            Keys.onRightPressed: root.moveSelection(1)
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 8

                    Item {
                        id: watchButton
                        x: 20
                        width: parent.width - 40
                        height: watchLabel.implicitHeight + 32
                        scale: root.ctaAppeared ? 1 : 0.8
                        opacity: root.ctaAppeared ? 1 : 0
                        Behavior on scale { SpringNumberAnimation { response: 0.5; dampingFraction: 0.7 } }
                        Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.7 } }
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: watchLabel.text
                        Accessible.focusable: true
                        Accessible.onPressAction: if (watchButton.enabled) root.watch()

                        RectangularGlow {
                            anchors.fill: parent
                            glowRadius: 12
                            cornerRadius: 14 + glowRadius
                            color: Qt.rgba(1, 1, 1, 0.3)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 14
                            color: "white"
                        }
                        Text {
                            id: watchLabel
                            anchors.centerIn: parent
                            text: root.text("watchAds")
                            font: Texts.dotMatrix(16)
                            color: "black"
                        }
                        FocusRing { cornerRadius: 14 }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.watch()
                        }
                        Keys.onSpacePressed: root.watch()
                        Keys.onReturnPressed: root.watch()
                        Keys.onEnterPressed: root.watch()
                    }

                    Text {
                        id: errorLabel
                        visible: root.errorMessage !== ""
                        x: 20
                        width: parent.width - 40
                        horizontalAlignment: Text.AlignHCenter
                        text: root.errorText
                        font: Texts.system(12, Font.Medium)
                        color: Theme.red
                        opacity: 0.8
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                }

                Item {
                    width: 1
                    height: 40
                }
            }
        }
    }

    // Progress view: one marker per ad of the package, then what is happening now.
    Column {
        id: progressView
        anchors.centerIn: parent
        spacing: 20
        visible: root.isWatchingAds

        Row {
            id: markers
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Repeater {
                model: root.adsInTier
                AdProgressMarker {
                    required property int index
                    languageRaw: root.languageRaw
                    completed: root.adMenuViewModel ? index < root.adMenuViewModel.completedAds : false
                    current: root.adMenuViewModel ? root.adMenuViewModel.currentAdIndex === index + 1 : false
                }
            }
        }

        Row {
            id: loadingRow
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.adMenuViewModel ? root.adMenuViewModel.isPreloading : false
            spacing: 8
            ActivityIndicator {
                anchors.verticalCenter: parent.verticalCenter
                scale: 0.8
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "LOADING AD..."
                font: Texts.dotMatrix(14)
                color: Theme.gray
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            id: progressLabel
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !loadingRow.visible
            text: root.text("watchingAd") + " " + (root.adMenuViewModel ? root.adMenuViewModel.currentAdIndex : 0)
                  + "/" + root.adsInTier
            font: Texts.dotMatrix(16)
            color: "white"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Reward overlay: over everything; one tap closes the screen at once.
    Item {
        id: rewardOverlay
        anchors.fill: parent
        anchors.topMargin: -drag.offset
        opacity: root.showSuccess ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { EasedAnimation { duration: 250 } }
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: root.text("timeEarned") + " " + rewardAmount.text
        Accessible.focusable: true
        Accessible.onPressAction: if (rewardOverlay.enabled) root.dismiss()
        onVisibleChanged: if (visible && root.takesInput) ModalFocus.give(rewardOverlay)

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.85)
        }
        Column {
            anchors.centerIn: parent
            spacing: 16
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60
                height: 60
                name: "checkmark.circle.fill"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.text("timeEarned")
                font: Texts.dotMatrix(22)
                color: "white"
            }
            Text {
                id: rewardAmount
                anchors.horizontalCenter: parent.horizontalCenter
                text: "+" + (root.adMenuViewModel ? root.adMenuViewModel.earnedTimeDisplay : "")
                font: Texts.dotMatrix(28)
                color: "white"
                layer.enabled: rewardOverlay.visible
                layer.effect: Glow {
                    radius: 8
                    samples: 17
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismiss()
        }
        Keys.onSpacePressed: root.dismiss()
        Keys.onReturnPressed: root.dismiss()
        Keys.onEnterPressed: root.dismiss()
        // Its own Tab would follow the window's focus chain to the controls beneath.
        Keys.onTabPressed: event => root.moveFocus(event, true)
        Keys.onBacktabPressed: event => root.moveFocus(event, false)
    }

    function moveSelection(step) {
        const tiers = ["tier1", "tier2", "tier3"];
        const next = tiers.indexOf(selectedTier) + step;
        if (next < 0 || next >= tiers.length)
            return;
        const card = tierCards.itemAt(next);
        card.tap();
        card.forceActiveFocus();
    }

    // A window too short for the column scrolls the focused control into view.
    FocusScroller { flickable: scroll }

    // Escape closes the screen, except while a run plays (only the run itself ends it then).
    Keys.onEscapePressed: if (!isWatchingAds) close()
    // Tab stays inside the screen while it covers the home screen.
    Keys.onTabPressed: event => moveFocus(event, true)
    Keys.onBacktabPressed: event => moveFocus(event, false)
    function moveFocus(event, forward) {
        event.accepted = true;
        // The reward covers every control and keeps the focus until the screen closes.
        if (showSuccess) {
            rewardOverlay.forceActiveFocus();
            return;
        }
        let item = Window.activeFocusItem || root;
        for (let i = 0; i < 100; ++i) {
            item = item.nextItemInFocusChain(forward);
            if (!item || isInside(item))
                break;
        }
        if (item && isInside(item))
            item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }
    function isInside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === root)
                return item !== root;
        }
        return false;
    }

    // The entrance, every step counted from the moment the screen is shown.
    Behavior on heroScale { SpringNumberAnimation { response: 0.6; dampingFraction: 0.7 } }
    Behavior on titleOpacity { EasedAnimation { duration: 400; curve: Theme.easeOut } }
    Timer { id: secondHaptic; interval: 100; onTriggered: Haptics.lightImpact() }
    Timer {
        id: titleStep
        interval: 200
        onTriggered: {
            Haptics.lightImpact();
            root.titleOpacity = 1;
        }
    }
    Timer { id: plansStep; interval: 500; onTriggered: root.plansAppeared = true }
    Timer { id: ctaStep; interval: 700; onTriggered: root.ctaAppeared = true }

    Component.onCompleted: {
        heroScale = 1;
        Haptics.lightImpact();
        for (const step of [secondHaptic, titleStep, plansStep, ctaStep])
            step.start();
        ModalFocus.give(root);
    }
}
