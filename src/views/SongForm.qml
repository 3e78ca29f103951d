import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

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
    readonly property color errorColor: "#D32F2F"

    objectName: "songForm"
    contentWidth: width
    contentHeight: fields.implicitHeight + fields.anchors.topMargin + 88 // clear of the button
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ScrollBar.vertical: ScrollBar {}

    component FieldLabel: Label {
        Layout.topMargin: 16
        font.pixelSize: 14
        color: "#8A000000"
    }

    // A name field with the Material counter under it and, for the song name, the message.
    // The text is bound to the view-model's property itself, not to a copy: when the view-model
    // cuts the text, it announces the same value again, and only a direct binding passes that
    // back into the field.
    component NameField: ColumnLayout {
        id: nameField

        property alias field: input
        // The view-model property the field edits.
        property string key
        property string error

        Layout.fillWidth: true
        spacing: 0

        TextField {
            id: input
            Layout.fillWidth: true
            text: form.editor[nameField.key]
            selectByMouse: true
            font.pixelSize: 16
            Material.accent: nameField.error.length > 0 ? form.errorColor : Theme.primary
            Material.foreground: "#DE000000"
            // Mid-composition the text is not final; it is handed over when the composition ends.
            onTextChanged: if (preeditText.length === 0) form.editor[nameField.key] = text
            onPreeditTextChanged: if (preeditText.length === 0) form.editor[nameField.key] = text
        }
        // Fixed height, so that the message does not push the fields below when it appears.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            spacing: 16

            Label {
                objectName: input.objectName + "Error"
                Layout.fillWidth: true
                text: nameField.error
                color: form.errorColor
                font.pixelSize: 12
                opacity: text.length > 0 ? 1 : 0
            }
            Label {
                objectName: input.objectName + "Counter"
                text: form.editor.characterCount(input.displayText) + "/" + form.editor.nameLimit
                color: "#8A000000"
                font.pixelSize: 12
            }
        }
    }

    ColumnLayout {
        id: fields
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4

        FieldLabel { text: "曲名" }
        NameField {
            field.objectName: "songNameField"
            key: "songName"
            error: form.editor.nameError
        }

        FieldLabel { text: "アーティスト名" }
        NameField {
            field.objectName: "artistNameField"
            key: "artistName"
        }

        FieldLabel { text: "コード" }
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
                Material.foreground: "#DE000000"
                onTextChanged: if (preeditText.length === 0) form.editor.source = text
                onPreeditTextChanged: if (preeditText.length === 0) form.editor.source = text
            }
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
