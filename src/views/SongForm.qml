import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Controls
import Verlume.Screens

// The song add and edit screens' form: song name, artist name and the chord sheet markup. The
// texts live in the screen's view-model (`editor`); the fields show them and hand every finished
// input back, so the view-model can cut the names to their limit, also after an input-method
// composition.
Flickable {
    id: form

    required property var editor
    // The markup field's height in lines before it starts to grow.
    property int minimumSourceLines: 10
    readonly property int maximumSourceLines: 20

    objectName: "songForm"
    contentWidth: width
    contentHeight: fields.implicitHeight + fields.anchors.topMargin + 88 // clear of the button
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ScrollBar.vertical: ScrollBar {}

    component FieldLabel: Label {
        Layout.topMargin: 16
        font.pixelSize: 14
        color: Theme.textSecondary
    }

    // Leaving with unsaved changes (the drawer, the toolbar, closing the window) asks first.
    property bool closingWindow: false

    ConfirmDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        heading: qsTr("変更を破棄")
        question: form.editor.leaveQuestion
        yesText: qsTr("破棄する")
        noText: qsTr("編集を続ける")
        onConfirmed: {
            const window = form.Window.window
            const closing = form.closingWindow
            form.closingWindow = false
            form.editor.discardChanges()
            close()
            if (closing && window)
                window.close()
        }
        onClosed: if (form.editor.leaveQuestion !== "") {
            form.closingWindow = false
            form.editor.keepEditing()
        }
    }

    Connections {
        target: form.editor
        function onLeaveQuestionChanged() {
            if (form.editor.leaveQuestion !== "")
                leaveDialog.open()
        }
    }

    Connections {
        target: form.Window.window
        function onClosing(close) {
            if (!form.editor.unsavedChanges)
                return
            close.accepted = false
            form.closingWindow = true
            form.editor.askToLeave()
        }
    }

    ColumnLayout {
        id: fields
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4

        FieldLabel { text: qsTr("曲名") }
        NameField {
            input: form.editor.songNameInput
            field.objectName: "songNameField"
        }

        FieldLabel { text: qsTr("アーティスト名") }
        NameField {
            input: form.editor.artistNameInput
            field.objectName: "artistNameField"
        }

        RowLayout {
            Layout.fillWidth: true
            FieldLabel {
                text: qsTr("コード", "chord sheet")
                Layout.fillWidth: true
            }
            // Chords written inside the words stand over their characters; without it they
            // show as a chord table, as songs typed before this switch always have.
            Switch {
                objectName: "lyricLinesSwitch"
                Layout.topMargin: 8
                text: qsTr("歌詞の上にコード")
                font.pixelSize: 14
                checked: form.editor.lyricLines
                onToggled: form.editor.lyricLines = checked
            }
        }
        ScrollView {
            id: sourceScroll
            objectName: "sourceScroll"

            readonly property real textPadding: sourceArea.topPadding + sourceArea.bottomPadding
            readonly property real minimumHeight:
                form.minimumSourceLines * lineProbe.contentHeight + textPadding
            readonly property real maximumHeight:
                form.maximumSourceLines * lineProbe.contentHeight + textPadding

            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(minimumHeight,
                                             Math.min(maximumHeight, sourceArea.implicitHeight))

            TextArea {
                id: sourceArea
                objectName: "sourceField"
                text: form.editor.source
                wrapMode: TextArea.Wrap
                selectByMouse: true
                font.pixelSize: 16
                Material.foreground: Theme.textPrimary
                // ChordPro or chords over words from the clipboard goes in converted; anything
                // else the field pastes itself.
                Keys.onPressed: (event) => {
                    if (!event.matches(StandardKey.Paste) || readOnly)
                        return
                    const end = form.editor.pasteConverted(textDocument, selectionStart,
                                                           selectionEnd)
                    if (end >= 0) {
                        cursorPosition = end
                        event.accepted = true
                    }
                }
                onTextChanged: if (preeditText.length === 0) form.editor.source = text
                onPreeditTextChanged: if (preeditText.length === 0) form.editor.source = text
            }
        }
        Label {
            objectName: "sourceFieldError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: form.editor.sourceError
            color: Theme.error
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        // One line as the text area lays it out; the font's own line spacing is fractional,
        // the laid-out lines are whole pixels.
        TextEdit {
            id: lineProbe
            visible: false
            font: sourceArea.font
            text: "X"
        }
    }
}
