/*
 * Builds the next state as a copy of this one with each given change applied. Empty changes keep
 * the old value, and the original stays untouched.
 */
#include "features/photo_filter/presentation/controllers/photo_filter_state.h"

namespace velmora {

PhotoFilterState PhotoFilterState::copyWith(PhotoFilterStateChanges changes) const
{
    PhotoFilterState s = *this;
    if (changes.status)
        s.m_status = *changes.status;
    if (changes.config)
        s.m_config = std::move(*changes.config);
    // The filter and OCR results can be replaced but never cleared here, since an empty change
    // means keep.
    if (changes.filterResult)
        s.m_filterResult = std::move(changes.filterResult);
    if (changes.errorMessage)
        s.m_errorMessage = std::move(changes.errorMessage);
    if (changes.successMessage)
        s.m_successMessage = std::move(changes.successMessage);
    if (changes.progress)
        s.m_progress = *changes.progress;
    if (changes.total)
        s.m_total = *changes.total;
    if (changes.currentTask)
        s.m_currentTask = std::move(*changes.currentTask);
    if (changes.currentFile)
        s.m_currentFile = std::move(*changes.currentFile);
    if (changes.lastOcrResult)
        s.m_lastOcrResult = std::move(changes.lastOcrResult);
    // This runs after the message fields, so clearing wins even when a new message was given in
    // the same change.
    if (changes.clearMessages) {
        s.m_errorMessage.reset();
        s.m_successMessage.reset();
    }
    return s;
}

} // namespace velmora
