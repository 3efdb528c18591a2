#pragma once
#include <QString>
#include <QVariantMap>

namespace velmora {

// The text of a dotted key ("photoFilter.setup.pageTitle") in the current language, with named
// values ({"count": 3}) put in place. An unknown key gives an empty text. For code outside views:
// data sources and controllers compose their messages with it.
QString translate(const char *dottedKey, const QVariantMap &params = {});

} // namespace velmora
