import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "Scene"
    when: windowShown
    visible: true

    function test_theWindowSharesOneSetOfModels() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = component.createObject(null);
        verify(window);
        const scene = window.scene;
        const home = scene.viewModel;
        verify(home instanceof HomeViewModel);
        verify(scene.settingsViewModel instanceof SettingsViewModel);
        verify(scene.adMenuViewModel instanceof AdMenuViewModel);
        verify(scene.updateChecker instanceof UpdateChecker);
        // The home screen is built once the first frame is on screen.
        tryVerify(() => window.contentView !== null);
        // The screens get the scene's models, and reading them again makes no new ones.
        compare(window.contentView.viewModel, home);
        compare(window.contentView.settingsViewModel, scene.settingsViewModel);
        compare(window.contentView.serverList.viewModel, home);
        window.contentView.settingsViewModel.selectedLanguageRaw = "russian";
        compare(scene.viewModel, home);
        compare(window.contentView.viewModel, home);
        // No update required: no overlay is loaded.
        compare(scene.updateChecker.updateRequired, false);
        compare(window.updateOverlay.active, false);
        // The first launch of a fresh root grants 15 minutes.
        tryCompare(window.contentView.timeDisplay.countdown, "text", "00:15:00");
        window.destroy();
    }

    function test_houseAdsShowOnTheWindowLayer() {
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Components/HouseAdOverlay.qml");
        const overlay = createTemporaryObject(component, testCase, { width: 390, height: 844 });
        verify(!overlay.visible);
        verify(TestSupport.presentAd("Try BraskVPN Plus", 30));
        verify(overlay.visible);
        mouseClick(overlay.closeButton);
        verify(!overlay.visible);
        compare(TestSupport.adEvents(), ["presented", "closed"]);
    }
}
