import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// The edit screen of one song: the form, filled once the song has been read, and the ways to
// the viewer and to the deletion.
ScreenPage {
    id: page
    objectName: "editSongScreen"

    // Not a plain `title:` binding: the navigator hands every page an initial title, which
    // would replace it.
    Binding {
        target: page
        property: "title"
        value: editSongModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "viewAction"
            iconText: Icons.visibility
            onClicked: editSongModel.view()
        },
        AppBarIconButton {
            objectName: "deleteAction"
            iconText: Icons.deleteIcon
            onClicked: confirmDialog.open()
        }
    ]

    EditSongModel {
        id: editSongModel
        app: App
        objectName: "viewModel"
        argument: page.argument
    }

    SongForm {
        anchors.fill: parent
        editor: editSongModel
        minimumSourceLines: 5
    }

    FloatingButton {
        objectName: "saveButton"
        iconText: Icons.save
        onClicked: editSongModel.save()
    }

    ConfirmDialog {
        id: confirmDialog
        // The dialog's own question, said of what is deleted where a language can.
        question: qsTr("本当に削除しますか？")
        onConfirmed: {
            close()
            editSongModel.deleteSong()
        }
    }
}
