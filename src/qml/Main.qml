import QtQuick
import QtQuick.Controls

// Root view until the screens exist: the app's dark canvas and its name.
Rectangle {
    id: root
    color: "#17181A"

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Velmora Agent"
            color: "#F2F2F3"
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
    }
}
