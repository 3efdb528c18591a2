#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmora {

class TableTranslator;

// The text table for QML, exposed as the singleton `I18n`. Views follow a run-time language switch
// in one of two ways:
//
//   // 1. I18n.t(): name I18n.locale in the binding so it re-evaluates on a switch.
//   text: I18n.locale, I18n.t("liveShare.pageTitle")
//   text: I18n.locale, I18n.t("liveShare.toastKept", { name: folder.name })
//
//   // 2. qsTrId(): the installed TableTranslator answers it, and a switch retranslates every
//   //    engine the bridge knows. I18n.format() fills the named values.
//   text: qsTrId("liveShare.pageTitle")
//   text: I18n.format(qsTrId("liveShare.toastKept"), { name: folder.name })
//
//   // The sidebar's language switch:
//   onClicked: I18n.setLocale("en")
//
// Registration: either compile this header into the QML module (QML_NAMED_ELEMENT / QML_SINGLETON
// with create()), or call I18nBridge::registerQmlSingleton("Velmora") before loading QML. Both
// route through create(), which installs the translator and remembers the engine.
class I18nBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT)

public:
    [[nodiscard]] static I18nBridge *instance();
    // The QML singleton factory: the process-wide instance, owned by C++.
    static I18nBridge *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static void registerQmlSingleton(const char *uri, int versionMajor = 1, int versionMinor = 0);

    // Retranslates `engine` on every switch (create() does this for engines that ask for I18n).
    void attachEngine(QQmlEngine *engine);

    [[nodiscard]] QString locale() const;
    [[nodiscard]] QStringList supportedLocales() const;

    // The text of a dotted key in the current language with named values put in place; an empty
    // text for a key not in the table.
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &params = {}) const;
    Q_INVOKABLE bool has(const QString &key) const;
    // Fills "{name}" placeholders of an already translated text (for qsTrId results).
    Q_INVOKABLE QString format(const QString &text, const QVariantMap &params) const;
    // "vi" or "en"; other tags are ignored with a warning.
    Q_INVOKABLE void setLocale(const QString &languageTag);

Q_SIGNALS:
    void localeChanged();

private:
    I18nBridge();
    void installTranslator();
    void onLocaleChanged();

    TableTranslator *m_translator = nullptr;
    QList<QPointer<QQmlEngine>> m_engines;
};

} // namespace velmora
