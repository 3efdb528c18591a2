#pragma once
#include "core/platform/single_shot_timer.h"
#include "features/photo_filter/presentation/controllers/photo_filter_state.h"
#include "features/photo_filter/presentation/controllers/photo_filter_use_cases.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace velmora {

// The controller behind the photo filter screen: holds the configuration being edited, runs imports,
// the filter and the not-found export, and publishes one immutable PhotoFilterState after every
// change (stateChanged fires only when the state really differs). Filter progress is published at
// display rate; the last report before the run ends is always published.
class PhotoFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int status READ statusValue NOTIFY stateChanged)
    Q_PROPERTY(QString sourceFolder READ sourceFolder NOTIFY stateChanged)
    Q_PROPERTY(QString destinationFolder READ destinationFolder NOTIFY stateChanged)
    Q_PROPERTY(int fileFormat READ fileFormatValue NOTIFY stateChanged)
    Q_PROPERTY(int searchMode READ searchModeValue NOTIFY stateChanged)
    Q_PROPERTY(QStringList imageList READ imageList NOTIFY stateChanged)
    Q_PROPERTY(int progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY stateChanged)
    Q_PROPERTY(QString currentTask READ currentTask NOTIFY stateChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasFilterResult READ hasFilterResult NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap filterResult READ filterResultMap NOTIFY stateChanged)
    Q_PROPERTY(bool hasOcrResult READ hasOcrResult NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap lastOcrResult READ lastOcrResultMap NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kProgressInterval{33};

    explicit PhotoFilter(PhotoFilterUseCases useCases, TimerFactory timerFactory = QtSingleShotTimer::factory(),
                         QObject *parent = nullptr);
    ~PhotoFilter() override;

    [[nodiscard]] const PhotoFilterState &state() const { return m_state; }

    // Configuration setters: one field of `config` each.
    void setSourceFolder(const QString &path);
    void setDestinationFolder(const QString &path);
    Q_INVOKABLE void setImageList(const QStringList &names);
    void setSearchMode(SearchMode mode);
    void setFileFormat(FileFormat format);
    // The same setters for views, which speak in plain values.
    Q_INVOKABLE void setSourceFolderPath(const QString &path) { setSourceFolder(path); }
    Q_INVOKABLE void setDestinationFolderPath(const QString &path) { setDestinationFolder(path); }
    Q_INVOKABLE void setSearchModeIndex(int mode);
    Q_INVOKABLE void setFileFormatIndex(int format);

    // The operations, awaitable; none lets an error escape.
    QCoro::Task<> selectSourceFolderAsync();
    QCoro::Task<> selectDestinationFolderAsync();
    QCoro::Task<> openFolderAsync(QString path);
    QCoro::Task<> filterImagesAsync();
    QCoro::Task<> importFromTxtAsync();
    QCoro::Task<> importFromCsvAsync();
    QCoro::Task<> importFromExcelAsync();
    QCoro::Task<> importFromImagesAsync();
    // The written file's path, or nothing.
    QCoro::Task<std::optional<QString>> exportNotFoundListAsync();

    // The same operations started from views; they run on after returning.
    Q_INVOKABLE void selectSourceFolder();
    Q_INVOKABLE void selectDestinationFolder();
    Q_INVOKABLE void openFolder(const QString &path);
    Q_INVOKABLE void filterImages();
    Q_INVOKABLE void importFromTxt();
    Q_INVOKABLE void importFromCsv();
    Q_INVOKABLE void importFromExcel();
    Q_INVOKABLE void importFromImages();
    // Emits notFoundListExported with the path when a file was written.
    Q_INVOKABLE void exportNotFoundList();

    // The handlers handed to the engine.
    [[nodiscard]] static QCoro::Task<DuplicateFileConflict> onDuplicateFile(QString sourcePath,
                                                                           DuplicateFileConflict conflict);
    void onProgress(const FilterProgress &report);

    [[nodiscard]] int statusValue() const { return static_cast<int>(m_state.status()); }
    [[nodiscard]] QString sourceFolder() const { return m_state.config().sourceFolder().value_or(QString()); }
    [[nodiscard]] QString destinationFolder() const { return m_state.config().destinationFolder().value_or(QString()); }
    [[nodiscard]] int fileFormatValue() const { return static_cast<int>(m_state.config().fileFormat()); }
    [[nodiscard]] int searchModeValue() const { return static_cast<int>(m_state.config().searchMode()); }
    [[nodiscard]] QStringList imageList() const { return m_state.config().imageList(); }
    [[nodiscard]] int progress() const { return m_state.progress(); }
    [[nodiscard]] int total() const { return m_state.total(); }
    [[nodiscard]] QString currentTask() const { return m_state.currentTask(); }
    [[nodiscard]] QString currentFile() const { return m_state.currentFile(); }
    [[nodiscard]] QString errorMessage() const { return m_state.errorMessage().value_or(QString()); }
    [[nodiscard]] QString successMessage() const { return m_state.successMessage().value_or(QString()); }
    [[nodiscard]] bool hasFilterResult() const { return m_state.filterResult().has_value(); }
    [[nodiscard]] QVariantMap filterResultMap() const;
    [[nodiscard]] bool hasOcrResult() const { return m_state.lastOcrResult().has_value(); }
    [[nodiscard]] QVariantMap lastOcrResultMap() const;

Q_SIGNALS:
    void stateChanged();
    void notFoundListExported(const QString &path);

private:
    void emitState(PhotoFilterState next);
    void update(PhotoFilterStateChanges changes) { emitState(m_state.copyWith(std::move(changes))); }
    void applyFailure(const Failure &failure);
    QCoro::Task<> selectFolderInto(bool source);
    QCoro::Task<> importList(PhotoFilterUseCases::Factory<QStringList, NoParams> factory, const char *successKey);
    void publishPendingProgress();
    void onThrottleFired();

    PhotoFilterUseCases m_useCases;
    PhotoFilterState m_state;
    std::unique_ptr<SingleShotTimer> m_throttle;
    std::optional<FilterProgress> m_pendingProgress;
};

} // namespace velmora
