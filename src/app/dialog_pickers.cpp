/*
 * Offers folder and file selection through QFileDialog as coroutines. Each method first returns an
 * empty result when the application cannot show widgets. Otherwise it opens a self-deleting dialog
 * without blocking, suspends until the finished signal, and turns the outcome into an optional
 * path or a list of URLs.
 */
#include "app/dialog_pickers.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace velmora {
namespace {
// This is true only when the application object is a QApplication, because a QGuiApplication or
// QCoreApplication cannot host a QFileDialog; both pickers then report cancellation.
bool haveWidgets() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }
} // namespace

QCoro::Task<std::optional<QString>> DialogFolderPicker::pickFolder()
{
    if (!haveWidgets())
        co_return std::nullopt;
    // Non-modal dialog awaited by signal, so the event loop keeps running while it is open.
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The QPointer is null if the dialog was destroyed while awaited, so it is checked before
    // selectedFiles is read.
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

QCoro::Task<QList<QUrl>> DialogImportFilePicker::pickFiles(FileType type, QStringList extensions, bool allowMultiple)
{
    if (!haveWidgets())
        co_return QList<QUrl>{};
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (type == FileType::Image) {
        dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.tif *.tiff *.heic)"));
    } else {
        QStringList patterns;
        // Each extension becomes one pattern, so {"csv", "txt"} gives the filter "*.csv *.txt";
        // extensions are expected without a leading dot.
        for (const QString &e : extensions)
            patterns << QStringLiteral("*.") + e;
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // Rejected, closed and destroyed dialogs all give an empty list.
    if (!dialog || result != QDialog::Accepted)
        co_return QList<QUrl>{};
    co_return dialog->selectedUrls();
}

} // namespace velmora
