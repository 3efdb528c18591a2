/*
 * Hands the filter subcommand to FilterCli and passes back its status.
 */
#include "app/filter_command.h"

#include "features/photo_filter/presentation/cli/filter_cli.h"

namespace velmora {

int runFilterCommand(const QStringList &args)
{
    return FilterCli::runCommand(args);
}

} // namespace velmora
