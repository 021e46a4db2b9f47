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

#include <memory>
#include <vector>

namespace
{
LinkLauncher::Opener& currentOpener()
{
    static LinkLauncher::Opener opener;
    return opener;
}

LinkLauncher::ProcessStarter& currentStarter()
{
    static LinkLauncher::ProcessStarter starter;
    return starter;
}

#if JUCE_LINUX || JUCE_BSD
/** Starts the program and keeps it until it has ended, so that it is reaped rather than left as a
    zombie: every start first drops the children that have finished. */
bool startChildProcess (const juce::StringArray& arguments)
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> children;
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (const auto& child) { return !child->isRunning(); }),
                    children.end());

    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start (arguments, 0))
        return false;
    children.push_back (std::move (child));
    return true;
}
#endif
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

bool revealFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
#if JUCE_LINUX || JUCE_BSD
    // JUCE's File::revealToUser builds a shell command line from the path here; an argument list
    // reaches the program as it is.
    const juce::StringArray arguments{"xdg-open", folder.getFullPathName()};
    if (const auto& starter = currentStarter())
        return starter (arguments);
    return startChildProcess (arguments);
#else
    folder.revealToUser();
    return true;
#endif
}

ProcessStarter setProcessStarter (ProcessStarter starter)
{
    auto previous = std::move (currentStarter());
    currentStarter() = std::move (starter);
    return previous;
}
} // namespace LinkLauncher
