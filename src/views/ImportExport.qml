import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Verlume

// Import and export: every song out to a CSV file, and songs back in from one. The dialogs
// only pick the file; the model reads and writes it.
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
                text: "EXPORT"
                font.bold: true
                font.pixelSize: 18
            }
            Button {
                objectName: "exportButton"
                text: "ファイル保存"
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
                text: "IMPORT"
                font.bold: true
                font.pixelSize: 18
            }
            Button {
                objectName: "importButton"
                text: "ファイル読込"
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
                    text: "中止"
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
        }

        ScrollBar.vertical: ScrollBar {}
    }

    // The desktop's own dialog where the platform offers one, Qt's otherwise. Neither is left to
    // confirm a replace: the model asks, in the same words whichever dialog was shown.
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: "保存"
        options: FileDialog.DontConfirmOverwrite
        currentFolder: importExportModel.exportFolder()
        onAccepted: importExportModel.requestExport(selectedFile)
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replaceDialog"
        heading: "上書き"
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
        id: openDialog
        objectName: "openDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV (*.csv)"]
        onAccepted: importExportModel.importFrom(selectedFile)
    }
}
