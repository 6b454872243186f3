import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

// The app's window on a fresh data root: its first frame is on screen before the view models are made
// (they load and save the credit, sync the settings and launch the VPN service), and the home screen
// comes with them right after it.
TestCase {
    name: "FirstFrame"
    when: windowShown

    function test_firstFrameComesBeforeTheModels() {
        const before = TestSupport.rootFiles();
        const component = Qt.createComponent("qrc:/qt/qml/BraskVPN/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = component.createObject(null);
        verify(window);
        let atFirstFrame = null;
        window.frameSwapped.connect(() => {
            if (atFirstFrame === null)
                atFirstFrame = TestSupport.rootFiles();
        });
        // Nothing was drawn yet: the handler sees the first frame.
        verify(!window.shown);
        tryVerify(() => atFirstFrame !== null, 5000);
        compare(atFirstFrame, before);

        tryVerify(() => window.contentView !== null, 5000);
        compare(window.contentView.viewModel, window.scene.viewModel);
        compare(window.contentView.settingsViewModel, window.scene.settingsViewModel);
        compare(window.contentView.adMenuViewModel, window.scene.adMenuViewModel);
        // The models do write to this root: the first frame above came before them.
        tryVerify(() => TestSupport.rootFiles().length > before.length, 5000);
        window.destroy();
    }
}
