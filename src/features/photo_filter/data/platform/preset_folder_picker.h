#pragma once
#include "features/photo_filter/data/platform/folder_picker.h"

namespace velmora {

// A picker without a dialog: answers with a folder set in advance, or as cancelled when none is
// set. Serves headless runs and tests until the GUI supplies a dialog-based picker.
class PresetFolderPicker : public FolderPicker
{
public:
    explicit PresetFolderPicker(std::optional<QString> answer = std::nullopt) : m_answer(std::move(answer)) {}
    void setAnswer(std::optional<QString> answer) { m_answer = std::move(answer); }
    QCoro::Task<std::optional<QString>> pickFolder() override { co_return m_answer; }

private:
    std::optional<QString> m_answer;
};

} // namespace velmora
