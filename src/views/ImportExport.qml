import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// Import and export: every song out to a CSV file, and songs back in from one; songs in from
// ChordPro and chords-over-words files, and out as ChordPro files. The dialogs only pick the
// files; the model reads and writes them.
ScreenPage {
    id: page
    objectName: "importExportScreen"

    actions: [
        AppBarIconButton {
            objectName: "homeAction"
            iconText: Icons.musicNote
            onClicked: importExportModel.goHome()
        }
    ]

    ImportExportModel {
        id: importExportModel
        app: App
        objectName: "viewModel"
    }

    Flickable {
        id: body
        objectName: "importExportBody"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            y: 16
            width: body.width - 32
            spacing: 12

            Label {
                objectName: "exportHeading"
                text: qsTr("EXPORT")
                font.bold: true
                font.pixelSize: 18
            }
            Button {
                objectName: "exportButton"
                text: qsTr("ファイル保存")
                onClicked: {
                    // The name carries the time of the press.
                    const name = importExportModel.exportFileName()
                    saveDialog.selectedFile = saveDialog.currentFolder + "/" + name
                    saveDialog.open()
                }
            }
            Label {
                objectName: "importHeading"
                topPadding: 12
                text: qsTr("IMPORT")
                font.bold: true
                font.pixelSize: 18
            }
            Button {
                objectName: "importButton"
                text: qsTr("ファイル読込")
                onClicked: openDialog.open()
            }
            // A large import's progress; it stops before its next run of rows when asked.
            Row {
                objectName: "importProgressRow"
                visible: importExportModel.importing
                spacing: 12

                ProgressBar {
                    objectName: "importProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 240
                    indeterminate: importExportModel.importProgress < 0
                    value: Math.max(0, importExportModel.importProgress)
                }
                Button {
                    objectName: "cancelImportButton"
                    text: qsTr("中止")
                    onClicked: importExportModel.cancelImport()
                }
            }
            Label {
                objectName: "importMessage"
                width: parent.width
                text: importExportModel.importMessage
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }

            Label {
                objectName: "songFilesHeading"
                topPadding: 12
                text: qsTr("CHORDPRO／テキスト")
                font.bold: true
                font.pixelSize: 18
            }
            Label {
                objectName: "songFilesHint"
                width: parent.width
                text: qsTr("ChordPro、OnSong、OpenLyrics、OpenSong の曲や、歌詞の上にコードを書いたテキストから曲を追加します。フォルダはその中のフォルダも読みます。書き出しは1曲1ファイルの ChordPro です。")
                wrapMode: Text.Wrap
                color: Theme.textSecondary
            }
            Row {
                spacing: 12

                Button {
                    objectName: "songFilesImportButton"
                    text: qsTr("ファイル読込")
                    enabled: !importExportModel.songFilesBusy
                    onClicked: songFilesDialog.open()
                }
                Button {
                    objectName: "songFolderImportButton"
                    text: qsTr("フォルダ読込")
                    enabled: !importExportModel.songFilesBusy
                    onClicked: importFolderDialog.open()
                }
                Button {
                    objectName: "chordProExportButton"
                    text: qsTr("フォルダへ保存")
                    enabled: !importExportModel.songFilesBusy
                    onClicked: exportFolderDialog.open()
                }
            }
            ProgressBar {
                objectName: "songFilesProgress"
                visible: importExportModel.songFilesBusy
                width: 240
                indeterminate: true
            }
            Label {
                objectName: "songFileMessage"
                width: parent.width
                text: importExportModel.songFileMessage
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        ScrollBar.vertical: ScrollBar {}
    }

    // The desktop's own dialog where the platform offers one, Qt's otherwise. Neither is left to
    // confirm a replace: the model asks, in the same words whichever dialog was shown.
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        // Qt 6.4\'s qmltypes of the dialogs have no options.
        options: FileDialog.DontConfirmOverwrite // qmllint disable type
        currentFolder: importExportModel.exportFolder()
        onAccepted: importExportModel.requestExport(selectedFile)
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replaceDialog"
        heading: qsTr("上書き")
        question: importExportModel.replaceQuestion
        onConfirmed: {
            importExportModel.confirmReplace()
            close()
        }
        // "いいえ" closes the dialog: nothing is written.
        onClosed: importExportModel.cancelReplace()
    }

    Connections {
        target: importExportModel
        function onReplaceQuestionChanged() {
            if (importExportModel.replaceQuestion !== "")
                replaceDialog.open()
        }
    }

    FileDialog {
        id: songFilesDialog
        objectName: "songFilesDialog"
        fileMode: FileDialog.OpenFiles
        nameFilters: importExportModel.songFileNameFilters
        onAccepted: importExportModel.importSongFiles(selectedFiles)
    }

    FolderDialog {
        id: importFolderDialog
        objectName: "importFolderDialog"
        onAccepted: importExportModel.importSongFiles([selectedFolder])
    }

    FolderDialog {
        id: exportFolderDialog
        objectName: "exportFolderDialog"
        acceptLabel: qsTr("保存")
        currentFolder: importExportModel.exportFolder()
        onAccepted: importExportModel.requestChordProExport(selectedFolder)
    }

    ConfirmDialog {
        id: folderDialog
        objectName: "folderReplaceDialog"
        heading: qsTr("上書き")
        question: importExportModel.folderQuestion
        onConfirmed: {
            importExportModel.confirmFolderExport()
            close()
        }
        onClosed: importExportModel.cancelFolderExport()
    }

    Connections {
        target: importExportModel
        function onFolderQuestionChanged() {
            if (importExportModel.folderQuestion !== "")
                folderDialog.open()
        }
    }

    ConfirmDialog {
        id: sameNameDialog
        objectName: "sameNameDialog"
        heading: qsTr("同じ名前の曲")
        question: importExportModel.sameNameQuestion
        yesText: qsTr("add as new")
        noText: qsTr("skip")
        onConfirmed: {
            importExportModel.addHeldBackSongs()
            close()
        }
        onClosed: importExportModel.skipHeldBackSongs()
    }

    Connections {
        target: importExportModel
        function onSameNameQuestionChanged() {
            if (importExportModel.sameNameQuestion !== "")
                sameNameDialog.open()
        }
    }

    FileDialog {
        id: openDialog
        objectName: "openDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV (*.csv)"]
        onAccepted: importExportModel.importFrom(selectedFile)
    }
}
