#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens the maker's web pages and shows folders in the desktop's file browser. The addresses are
    build settings, empty by default; only an https:// address with a host is ever opened. Tests
    replace the opener and the process starter so no browser or file manager starts. */
namespace LinkLauncher
{
/** Opens a URL; returns whether it was handed on. */
using Opener = std::function<bool (const juce::URL&)>;

/** The maker's home page (the logo), manuals page and product page, as built. */
juce::String homePage();
juce::String manualsPage();
juce::String productPage();

/** Whether `address` would be opened: https:// with a host, no white space. */
bool isUsable (const juce::String& address);

/** Opens a usable address through the current opener; does nothing with any other. */
bool open (const juce::String& address);

/** Replaces the process-wide opener (message thread); an empty one restores the web browser.
    Returns the previous opener. */
Opener setOpener (Opener opener);

/** Starts a program from an argument list (the program first), with no shell in between;
    returns whether it started. */
using ProcessStarter = std::function<bool (const juce::StringArray& arguments)>;

/** Shows an existing folder in the desktop's file browser. On Linux "xdg-open" gets the path as
    its one argument, so quotes, "$(…)" or backticks in a folder name are only characters. */
bool revealFolder (const juce::File& folder);

/** Replaces the process-wide starter (message thread); an empty one restores the real one.
    Returns the previous starter. */
ProcessStarter setProcessStarter (ProcessStarter starter);
} // namespace LinkLauncher
