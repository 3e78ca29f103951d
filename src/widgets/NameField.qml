import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls

// A name field: the text field, the message under it and the counter of characters against the
// limit. The text lives in `input`, a NameInput of the screen's view-model; the field hands
// every finished input back, so the view-model can cut it to the limit, also after an
// input-method composition. The field's objectName names its message and counter too:
// "<name>Error", "<name>Counter".
//
// The text is bound to the input's property itself, not to a copy: when the input cuts the
// text, it announces the same value again, and only a direct binding passes that back.
ColumnLayout {
    id: nameField

    required property NameInput input
    property alias field: textField
    readonly property color errorColor: Theme.error

    Layout.fillWidth: true
    spacing: 0

    TextField {
        id: textField
        Layout.fillWidth: true
        text: nameField.input.text
        selectByMouse: true
        font.pixelSize: 16
        Material.accent: nameField.input.error.length > 0 ? nameField.errorColor : Theme.accent
        Material.foreground: Theme.textPrimary
        // Mid-composition the text is not final; it is handed over when the composition ends.
        onTextChanged: if (preeditText.length === 0) nameField.input.text = text
        onPreeditTextChanged: if (preeditText.length === 0) nameField.input.text = text
    }
    // Fixed height, so that the message does not push the fields below when it appears.
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 20
        spacing: 16

        Label {
            objectName: textField.objectName + "Error"
            Layout.fillWidth: true
            text: nameField.input.error
            color: nameField.errorColor
            font.pixelSize: 12
            opacity: text.length > 0 ? 1 : 0
        }
        Label {
            readonly property int count: nameField.input.characterCount(textField.displayText)
            objectName: textField.objectName + "Counter"
            text: count + "/" + nameField.input.limit
            // Over the limit only with a stored name that is longer: the user may shorten it.
            color: count > nameField.input.limit ? nameField.errorColor : Theme.textSecondary
            font.pixelSize: 12
        }
    }
}
