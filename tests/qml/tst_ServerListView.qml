import QtQuick
import QtTest
import BraskVPN
import BraskVPN.Testing

TestCase {
    id: testCase
    name: "ServerListView"
    when: windowShown
    visible: true
    width: 390
    height: 400

    Component {
        id: modelComponent
        StubHomeModel {}
    }
    Component {
        id: listComponent
        ServerListView {
            width: 390
            height: 300
        }
    }

    function make(languageRaw) {
        const model = createTemporaryObject(modelComponent, testCase);
        const list = createTemporaryObject(listComponent, testCase, { viewModel: model, languageRaw: languageRaw || "" });
        verify(list);
        tryCompare(list.rows, "count", model.servers.length);
        return list;
    }

    function selectedRows(list) {
        const rows = [];
        for (let i = 0; i < list.rows.count; ++i)
            if (list.rows.itemAt(i).isSelected)
                rows.push(i);
        return rows;
    }

    function test_theSelectedRowStaysMarkedWhileItsLatencyChanges() {
        const list = make();
        compare(selectedRows(list), []);
        list.viewModel.selectServer(1);
        compare(selectedRows(list), [1]);
        list.viewModel.setPings([0, 151, 80]);
        tryVerify(() => list.rows.itemAt(1).ping === 151);
        compare(selectedRows(list), [1]);
        compare(list.rows.itemAt(1).signalLevel, 1);
    }

    function test_aTapSelectsWithALightHaptic() {
        const list = make();
        list.viewModel.selectServer(0);
        TestSupport.clearFeedback();
        mouseClick(list.rows.itemAt(2));
        compare(list.viewModel.selectedIndexes, [0, 2]);
        compare(TestSupport.feedbackCount("impact.light"), 1);
        compare(selectedRows(list), [2]);
        // The row's middle, away from its texts, takes the tap as well.
        mouseClick(list.rows.itemAt(1), list.rows.itemAt(1).width / 2, list.rows.itemAt(1).height / 2);
        compare(selectedRows(list), [1]);
    }

    // Latency results change rows in place: a press that straddles one still selects, with its haptic,
    // and the selection fade that a tap started runs on.
    function test_aLatencyResultKeepsPressesAndFades() {
        const list = make();
        tryCompare(list.rows.itemAt(2), "appeared", true);
        list.viewModel.selectServer(0);
        TestSupport.clearFeedback();
        const rows = [0, 1, 2].map(i => list.rows.itemAt(i));
        const usa = rows[2];
        const centre = usa.mapToItem(list, usa.width / 2, usa.height / 2);
        mousePress(list, centre.x, centre.y);
        list.viewModel.setPings([0, 20, 30]);
        mouseRelease(list, centre.x, centre.y);
        compare(list.viewModel.selectedIndexes, [0, 2]);
        compare(TestSupport.feedbackCount("impact.light"), 1);
        for (let i = 0; i < 3; ++i)
            verify(list.rows.itemAt(i) === rows[i], "row " + i + " was rebuilt");
        compare(usa.ping, 30);

        const selectedFill = Qt.rgba(1, 1, 1, 0.1);
        mouseClick(rows[1]);
        list.viewModel.setPings([0, 25, 35]);
        verify(!Qt.colorEqual(rows[1].background.color, selectedFill), "the fade was cut short");
        tryVerify(() => Qt.colorEqual(rows[1].background.color, selectedFill));
    }

    function test_rowsEnterInOrderOnceForEachId() {
        const list = make();
        const order = [];
        for (let i = 0; i < list.rows.count; ++i) {
            const row = list.rows.itemAt(i);
            compare(row.appeared, false);
            row.appearedChanged.connect(() => order.push(i));
        }
        tryCompare(order, "length", 3);
        compare(order, [0, 1, 2]);

        // A new latency pass keeps the rows as they are; a new id enters.
        list.viewModel.setPings([0, 20, 30]);
        for (let i = 0; i < list.rows.count; ++i)
            compare(list.rows.itemAt(i).appeared, true);
        list.viewModel.addServer({ id: "de", flag: "", countryName: "GERMANY", ping: 0, isAuto: false });
        compare(list.rows.itemAt(3).appeared, false);
        tryCompare(list.rows.itemAt(3), "appeared", true);
    }

    function test_rowContent_data() {
        return [
            { tag: "auto", index: 0, best: true, level: 0 },
            { tag: "38 ms", index: 1, best: false, level: 3 },
            { tag: "112 ms", index: 2, best: false, level: 2 }
        ];
    }
    function test_rowContent(data) {
        const list = make();
        const row = list.rows.itemAt(data.index);
        compare(row.isAuto, data.best);
        compare(row.signalLevel, data.level);
    }

    function test_signalLevels_data() {
        return [
            { tag: "not probed", ping: 0, level: 0 }, { tag: "59", ping: 59, level: 3 },
            { tag: "60", ping: 60, level: 2 }, { tag: "149", ping: 149, level: 2 },
            { tag: "150", ping: 150, level: 1 }, { tag: "unreachable", ping: 999, level: 1 }
        ];
    }
    function test_signalLevels(data) {
        const list = make();
        list.viewModel.setPings([0, data.ping, 0]);
        tryVerify(() => list.rows.itemAt(1).signalLevel === data.level);
    }

    function test_headerFollowsTheLanguage_data() {
        return [
            { tag: "english", language: "english", text: "SERVERS" },
            { tag: "russian", language: "russian", text: "СЕРВЕРЫ" },
            { tag: "german", language: "german", text: "SERVER" },
            { tag: "unknown", language: "klingon", text: "SERVERS" }
        ];
    }
    function test_headerFollowsTheLanguage(data) {
        const list = make("english");
        list.languageRaw = data.language;
        compare(list.headerText, data.text);
    }

    function test_anEmptyListShowsTheHeaderOnly() {
        const model = createTemporaryObject(modelComponent, testCase, { servers: [] });
        const list = createTemporaryObject(listComponent, testCase, { viewModel: model });
        compare(list.rows.count, 0);
        compare(list.headerText, "SERVERS");
    }
}
