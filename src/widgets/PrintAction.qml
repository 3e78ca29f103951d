import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Verlume.Core
import Verlume.Controls

// The app bar's printer: a small menu to save what the screen shows as PDF or to print it, the
// screen's set and its book too, and how the sheets are laid out. `output` is the screen model's
// SheetOutput, which does the work.
AppBarIconButton {
    id: action

    property SheetOutput output
    // What the save dialog was opened for (a SheetOutput.What).
    property int saving: SheetOutput.Shown
    // What is to be printed once the menu has closed; -1 for nothing. The print dialog runs its
    // own event loop, and a menu still closing would stay drawn behind it.
    property int printing: -1

    objectName: "printAction"
    iconText: Icons.print
    // No tip while the menu is open: it would cover the menu's first item.
    toolTipText: qsTr("印刷・PDF")
    toolTipHidden: menu.visible
    Accessible.name: qsTr("印刷・PDF")
    enabled: output !== null
    onClicked: menu.open()

    Binding {
        target: action.output
        property: "chordSpelling"
        value: AppSettings.chordSpelling
        when: action.output !== null
    }

    function save(what) {
        action.saving = what
        saveDialog.selectedFile = action.output.suggestedFile(what)
        saveDialog.open()
    }

    function printLater(what) {
        action.printing = what
        menu.close()
    }

    Menu {
        id: menu
        objectName: "printMenu"
        // Under the button, ending at its right edge.
        x: action.width - width
        y: action.height
        // As wide as its widest entry, so that no entry is cut in any language.
        width: {
            let widest = 0
            for (let i = 0; i < count; ++i) {
                const entry = itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth)
            }
            return Math.max(widest, implicitWidth)
        }

        onClosed: {
            const what = action.printing
            action.printing = -1
            if (what >= 0)
                action.output.print(what)
        }

        MenuItem {
            objectName: "savePdfItem"
            text: qsTr("PDF に保存")
            onTriggered: action.save(SheetOutput.Shown)
        }
        MenuItem {
            objectName: "saveSetPdfItem"
            text: qsTr("セットを PDF に保存")
            visible: action.output !== null && action.output.setIsMore
            height: visible ? implicitHeight : 0
            onTriggered: action.save(SheetOutput.Set)
        }
        MenuItem {
            objectName: "saveSongbookItem"
            text: qsTr("ソングブックを PDF に保存")
            visible: action.output !== null && action.output.hasSet
            height: visible ? implicitHeight : 0
            onTriggered: action.save(SheetOutput.Songbook)
        }
        MenuItem {
            objectName: "printItem"
            text: qsTr("印刷")
            onTriggered: action.printLater(SheetOutput.Shown)
        }
        MenuItem {
            objectName: "printSetItem"
            text: qsTr("セットを印刷")
            visible: action.output !== null && action.output.setIsMore
            height: visible ? implicitHeight : 0
            onTriggered: action.printLater(SheetOutput.Set)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "fitEachSongItem"
            text: qsTr("1 曲を 1 枚に収める")
            checkable: true
            checked: action.output !== null && action.output.fitEachSong
            onTriggered: action.output.fitEachSong = checked
        }
        MenuItem {
            objectName: "paperTypeItem0"
            text: qsTr("文字 小")
            checkable: true
            checked: action.output !== null && action.output.paperType === 0
            onTriggered: action.output.paperType = 0
        }
        MenuItem {
            objectName: "paperTypeItem1"
            text: qsTr("文字 中")
            checkable: true
            checked: action.output !== null && action.output.paperType === 1
            onTriggered: action.output.paperType = 1
        }
        MenuItem {
            objectName: "paperTypeItem2"
            text: qsTr("文字 大")
            checkable: true
            checked: action.output !== null && action.output.paperType === 2
            onTriggered: action.output.paperType = 2
        }
    }

    // The desktop's own dialog where there is one. Qt's own asks nothing before replacing a
    // file, so the question is asked here, whichever dialog was shown.
    FileDialog {
        id: saveDialog
        objectName: "savePdfDialog"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        acceptLabel: qsTr("保存")
        // Qt 6.4\'s qmltypes of the dialogs have no options.
        options: FileDialog.DontConfirmOverwrite // qmllint disable type
        onAccepted: {
            if (action.output.exists(selectedFile))
                replaceDialog.open()
            else
                action.output.savePdf(selectedFile, action.saving)
        }
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replacePdfDialog"
        heading: qsTr("上書き")
        question: qsTr("同じ名前のファイルがあります。置き換えますか？")
        onConfirmed: {
            action.output.savePdf(saveDialog.selectedFile, action.saving)
            close()
        }
    }
}
