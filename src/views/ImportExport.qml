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

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        onAccepted: importExportModel.exportTo(selectedFile)
    }

    FileDialog {
        id: openDialog
        objectName: "openDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["CSV (*.csv)"]
        onAccepted: importExportModel.importFrom(selectedFile)
    }
}
