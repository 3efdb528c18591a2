#pragma once
#include <QTranslator>

namespace velmora {

// Answers qsTrId("photoFilter.setup.pageTitle") / qtTrId(...) from the text table of the current
// language. Only context-free lookups (the id-based ones) are answered, so ordinary qsTr() strings
// are left to other translators. With a plural count n, "{count}" and "{n}" are filled with it.
// After a language switch, QQmlEngine::retranslate() re-evaluates every qsTrId binding.
class TableTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit TableTranslator(QObject *parent = nullptr);

    [[nodiscard]] QString translate(const char *context, const char *sourceText,
                                    const char *disambiguation = nullptr, int n = -1) const override;
    [[nodiscard]] bool isEmpty() const override { return false; }
};

} // namespace velmora
