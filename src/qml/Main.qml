import QtQuick
import Velmora

// Root view until the screens exist: the dark canvas, the app's name and the language switch.
Rectangle {
    id: root
    color: "#17181A"

    Column {
        anchors.centerIn: parent
        spacing: 24

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Velmora Agent"
            color: "#F2F2F3"
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.locale, I18n.t("photoFilter.setup.pageDescription")
            color: "#A1A1AA"
            font.pixelSize: 15
            width: Math.min(implicitWidth, root.width - 80)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }

        // Two equal segments; the current language is highlighted.
        Rectangle {
            id: languageSwitch
            objectName: "languageSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 240
            height: 36
            radius: 18
            color: "#222326"
            border.color: "#2E2F33"
            Accessible.name: I18n.locale, I18n.t("common.language")

            Row {
                anchors.fill: parent
                anchors.margins: 3
                Repeater {
                    model: [{ tag: "vi", label: "Tiếng Việt" }, { tag: "en", label: "English" }]
                    delegate: Rectangle {
                        id: segment
                        required property var modelData
                        readonly property bool selected: I18n.locale === segment.modelData.tag
                        width: (languageSwitch.width - 6) / 2
                        height: languageSwitch.height - 6
                        radius: height / 2
                        color: segment.selected ? "#2F3A4D" : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: segment.modelData.label
                        Accessible.checked: segment.selected
                        Text {
                            anchors.centerIn: parent
                            text: segment.modelData.label
                            color: segment.selected ? "#F2F2F3" : "#A1A1AA"
                            font.pixelSize: 13
                            font.bold: segment.selected
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: I18n.setLocale(segment.modelData.tag)
                        }
                    }
                }
            }
        }
    }
}
