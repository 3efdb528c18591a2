#pragma once
#include <QStringList>

namespace velmora {

// One child process to run without a shell: a program and its argument list.
struct PlatformCommand
{
    QString program;
    QStringList arguments;

    friend bool operator==(const PlatformCommand &, const PlatformCommand &) = default;
};

} // namespace velmora
