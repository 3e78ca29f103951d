pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume.Controls
import Verlume.Screens

// A vertical number picker for the key shift (or, with other bounds, the capo): three rows of
// 50 × 100, the value in the middle
// row. An empty row above the lowest and below the highest value lets either end stand in the
// middle. Scrolling and the wheel report every new middle value through `moved`; when the
// scrolling comes to rest, or `value` changes from outside, the picker settles the value into
// the middle row.
Flickable {
    id: picker

    property int value: 0
    property int from: -7
    property int to: 7
    readonly property int rowHeight: 50
    readonly property int rowCount: to - from + 1

    signal moved(int value)

    function offsetOf(v) { return (v - from) * rowHeight }
    function settle() {
        settleAnimation.to = offsetOf(value)
        settleAnimation.restart()
    }

    objectName: "keyPicker"
    implicitWidth: 100
    implicitHeight: 3 * rowHeight
    clip: true
    contentWidth: width
    contentHeight: (rowCount + 2) * rowHeight
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    Component.onCompleted: contentY = offsetOf(value)

    // Any movement by the user (drag, flick, mouse wheel, touchpad) picks; the settling does not.
    onContentYChanged: {
        if (!moving)
            return
        const scrolled = Math.max(from, Math.min(to, from + Math.round(contentY / rowHeight)))
        if (scrolled !== value)
            picker.moved(scrolled)
    }
    onMovementEnded: settle()
    onValueChanged: if (!moving) settle()

    // A wheel steps one row per notch (or per row height of a touchpad's travel): left to the
    // Flickable, a notch moves less than half a row and the picker settles back where it was.
    WheelHandler {
        id: wheelSteps
        property real travel: 0
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            travel += event.pixelDelta.y !== 0 ? -event.pixelDelta.y / picker.rowHeight
                                               : -event.angleDelta.y / 120
            const steps = travel > 0 ? Math.floor(travel) : Math.ceil(travel)
            if (steps === 0)
                return
            travel -= steps
            const stepped = Math.max(picker.from, Math.min(picker.to, picker.value + steps))
            if (stepped !== picker.value)
                picker.moved(stepped)
        }
    }

    NumberAnimation {
        id: settleAnimation
        target: picker
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }

    Column {
        width: picker.width

        Item { width: parent.width; height: picker.rowHeight }
        Repeater {
            model: picker.rowCount
            delegate: Label {
                required property int index
                readonly property int rowValue: picker.from + index
                readonly property bool selected: rowValue === picker.value
                objectName: "keyPickerRow"
                width: picker.width
                height: picker.rowHeight
                text: String(rowValue)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: selected ? 24 : 16
                color: selected ? picker.Material.accent : Theme.textPrimary
            }
        }
        Item { width: parent.width; height: picker.rowHeight }
    }
}
