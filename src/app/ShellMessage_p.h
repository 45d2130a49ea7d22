#pragma once

#include <QString>

namespace signet {

class ZyBaseViewController;

// Fills a shell screen with a title and a wrapped detail text, centred on the theme's primary
// colour. The labels are named <name>Title and <name>Detail.
void showShellMessage(ZyBaseViewController& screen, const QString& name, const QString& title,
                      const QString& detail);

} // namespace signet
