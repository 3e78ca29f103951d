import QtQuick
import QtQuick.Dialogs
import Verlume.Core
import Verlume.Controls

// An app-bar action that saves ChordPro text to a file the user picks: the save dialog suggests
// `suggestedName`, a file already there is replaced only after the question, and `saveTo` hands
// the path to the screen, whose model writes the file.
AppBarIconButton {
    id: action

    property string suggestedName
    signal saveTo(string path)

    iconText: Icons.fileDownload
    toolTipText: qsTr("ChordPro ファイルに保存")
    onClicked: {
        saveDialog.selectedFile = saveDialog.currentFolder + "/"
                + encodeURIComponent(action.suggestedName)
        saveDialog.open()
    }

    SaveTarget {
        id: target
        onAccepted: (path) => action.saveTo(path)
        onReplaceQuestionChanged: if (replaceQuestion !== "") replaceDialog.open()
    }

    FileDialog {
        id: saveDialog
        objectName: "chordProSaveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        // Qt 6.4\'s qmltypes of the dialogs have no options.
        options: FileDialog.DontConfirmOverwrite // qmllint disable type
        nameFilters: ["ChordPro (*.cho)"]
        currentFolder: target.startFolder()
        onAccepted: target.choose(selectedFile)
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "chordProReplaceDialog"
        heading: qsTr("上書き")
        question: target.replaceQuestion
        onConfirmed: {
            target.confirm()
            close()
        }
        onClosed: target.cancel()
    }
}
