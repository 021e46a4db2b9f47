#include "ui/editor/LinkLauncher.h"

#include "state/UpdateChecker.h"

#ifndef VORTELL_HOME_PAGE_URL
#define VORTELL_HOME_PAGE_URL ""
#endif
#ifndef VORTELL_MANUALS_PAGE_URL
#define VORTELL_MANUALS_PAGE_URL ""
#endif
#ifndef VORTELL_PRODUCT_PAGE_URL
#define VORTELL_PRODUCT_PAGE_URL ""
#endif

namespace
{
LinkLauncher::Opener& currentOpener()
{
    static LinkLauncher::Opener opener;
    return opener;
}
} // namespace

namespace LinkLauncher
{
juce::String homePage()
{
    return VORTELL_HOME_PAGE_URL;
}
juce::String manualsPage()
{
    return VORTELL_MANUALS_PAGE_URL;
}
juce::String productPage()
{
    return VORTELL_PRODUCT_PAGE_URL;
}

bool isUsable (const juce::String& address)
{
    // The same rule as the update server's address: a build setting is still checked before use.
    return UpdateChecker::isUsableServerAddress (address);
}

bool open (const juce::String& address)
{
    if (!isUsable (address))
        return false;
    const juce::URL url (address);
    if (const auto& opener = currentOpener())
        return opener (url);
    return url.launchInDefaultBrowser();
}

Opener setOpener (Opener opener)
{
    auto previous = std::move (currentOpener());
    currentOpener() = std::move (opener);
    return previous;
}
} // namespace LinkLauncher
