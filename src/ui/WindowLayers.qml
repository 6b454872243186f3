import QtQuick
import BraskVPN

// What the app's window shows, back to front: the home screen, the update gate over it while an update
// is required, and the layer the ad service shows its ads on. A window smaller than the phone layout
// needs (a small or scaled screen) draws the home screen scaled down as a whole rather than clipped or
// overlapping, but never so far that a text falls below 9 px: the covers and the update gate scroll where
// they do not fit, so they scale only to the width, and the home screen stops at the scale of its smallest
// text, below which its server list gives up height.
Item {
    id: root

    // The models the screens show: the home view model, the settings (language), the ad flow and the
    // update check (currentVersion, latestVersion, downloadURL, updateRequired).
    property QtObject viewModel: null
    property QtObject settingsViewModel: null
    property QtObject adMenuViewModel: null
    property QtObject updateChecker: null
    // The home screen is built once this turns true.
    property bool homeActive: false

    // The home screen: null until it is built.
    readonly property Item contentView: home.item
    readonly property alias updateOverlay: updateOverlay
    readonly property alias phone: phone
    // The ad layer: its item is the house ad while one is on screen, else null.
    readonly property alias adLayer: adLayer

    // The smallest size at which the phone layout's parts sit apart at their full heights, and the
    // window's own minimum size.
    readonly property size layoutMinimum: Qt.size(320, 720)
    readonly property size smallestWindow: Qt.size(320, 568)
    // The smallest text of the home screen (the capsule's "WATCH MORE") and the least it may be drawn at.
    readonly property real smallestHomeTextPixels: 11
    readonly property real smallestReadablePixels: 9
    // Below the layout's width everything scales with the window. A window shorter than its minimum
    // (only a screen too small for that minimum allows one) draws the home screen as the shortest window
    // lays it out, scaled down.
    readonly property real widthScale: Math.max(0.1, Math.min(1, width / layoutMinimum.width))
    readonly property real shortWindowScale: Math.min(1, height / smallestWindow.height)
    readonly property real homeScaleFloor: smallestReadablePixels / smallestHomeTextPixels * shortWindowScale
    readonly property real contentScale: Math.min(widthScale, Math.max(homeScaleFloor,
                                                                       height / layoutMinimum.height))
    readonly property real coverScale: widthScale

    // Lays out what it holds at the window's size divided by `drawScale` and draws it scaled into the window.
    component ScaledLayer: Item {
        property real drawScale: 1
        width: root.width / drawScale
        height: root.height / drawScale
        scale: drawScale
        transformOrigin: Item.TopLeft
    }

    ScaledLayer {
        id: phone
        drawScale: root.contentScale
        // Nothing the ad covers takes input while it holds the keyboard, a screen reader's press included.
        // Bound to the hold itself, so the screens take input again before the focus comes back to them.
        enabled: ModalFocus.holder === null

        Loader {
            id: home
            anchors.fill: parent
            active: root.homeActive
            sourceComponent: ContentView {
                viewModel: root.viewModel
                settingsViewModel: root.settingsViewModel
                adMenuViewModel: root.adMenuViewModel
                coverScale: root.coverScale / root.contentScale
            }
            // Under the update gate nothing of the home screen takes input or the keyboard focus, and once
            // the gate covers it, it is hidden from assistive technology too.
            enabled: !updateOverlay.required
            visible: !(updateOverlay.required && updateOverlay.opacity === 1)
        }
    }

    // The update gate fades in over 0.5 s above everything and, once shown, blocks the app.
    ScaledLayer {
        drawScale: root.coverScale

        Loader {
            id: updateOverlay
            anchors.fill: parent
            readonly property bool required: root.updateChecker ? root.updateChecker.updateRequired : false
            active: required || opacity > 0
            opacity: required ? 1 : 0
            Behavior on opacity { EasedAnimation { duration: 500 } }
            sourceComponent: UpdateRequiredView {
                currentVersion: root.updateChecker.currentVersion
                latestVersion: root.updateChecker.latestVersion
                downloadURL: root.updateChecker.downloadURL
                // The window is black: once the home screen is hidden nothing shows through.
                backdropVisible: home.visible
            }
        }
    }

    // Built only while an ad is on screen: its texts and rain cost memory the home screen does not need.
    ScaledLayer {
        drawScale: root.contentScale

        Loader {
            id: adLayer
            anchors.fill: parent
            active: AdOverlayPresenter.presenting
            sourceComponent: HouseAdOverlay {
                languageRaw: root.settingsViewModel ? root.settingsViewModel.selectedLanguageRaw : ""
            }
        }
    }
}
