import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Verlume

// The app bar's printer: a small menu to save what the screen shows as PDF or to print it.
// `output` is the screen model's SheetOutput, which does the work.
AppBarIconButton {
    id: action

    property SheetOutput output

    objectName: "printAction"
    iconText: Icons.print
    toolTipText: "印刷・PDF"
    enabled: output !== null
    onClicked: menu.open()

    Binding {
        target: action.output
        property: "chordSpelling"
        value: AppSettings.chordSpelling
        when: action.output !== null
    }

    Menu {
        id: menu
        objectName: "printMenu"
        // Under the button, ending at its right edge, clear of its tooltip.
        x: action.width - width
        y: action.height

        MenuItem {
            objectName: "savePdfItem"
            text: "PDF に保存"
            onTriggered: {
                saveDialog.selectedFile = action.output.suggestedFile()
                saveDialog.open()
            }
        }
        MenuItem {
            objectName: "printItem"
            text: "印刷"
            onTriggered: action.output.print()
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
        acceptLabel: "保存"
        options: FileDialog.DontConfirmOverwrite
        onAccepted: {
            if (action.output.exists(selectedFile))
                replaceDialog.open()
            else
                action.output.savePdf(selectedFile)
        }
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replacePdfDialog"
        heading: "上書き"
        question: "同じ名前のファイルがあります。置き換えますか？"
        onConfirmed: {
            action.output.savePdf(saveDialog.selectedFile)
            close()
        }
    }
}
