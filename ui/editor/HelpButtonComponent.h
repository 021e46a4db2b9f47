#pragma once

#include "ui/controls/SmallButton.h"
#include "ui/editor/LinkLauncher.h"
#include "ui/theme/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small "?" button of the window. A click opens or closes its help panel, which the editor
    lays over the visualizer as a child of its own; a green dot tells that a newer version exists. */
class HelpButtonComponent : public SmallButton
{
public:
    /** The pages the panel's buttons open; an empty address disables its button. */
    struct Links
    {
        juce::String manualsPage, productPage;

        /** The addresses this build was configured with. */
        static Links fromBuild() { return {LinkLauncher::manualsPage(), LinkLauncher::productPage()}; }
    };

    /** The overlay: a dimmed area with a centred box about the product, its lanes, the credits, the
        manual button and, while a newer version is known, the update notice. */
    class HelpPanel : public juce::Component
    {
    public:
        explicit HelpPanel (const Links& links);
        ~HelpPanel() override;

        /** Where each text of the box goes; the editor's tests and paint share it. */
        struct Slices
        {
            juce::Rectangle<int> title, separator, description, legend, tip, buttons, credit;
        };

        /** Shows "Update available: v" + `version`, or hides the notice for an empty version. */
        void setUpdateVersion (const juce::String& version);

        Slices computeSlices() const;
        juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }
        juce::TextButton& getUpdateButton() noexcept { return updateButton; }
        juce::TextButton& getManualButton() noexcept { return manualButton; }

        /** The credit line: the maker and the authors of the embedded fonts. */
        static juce::String creditLine();

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent& event) override;

        std::function<void()> onClose;

    private:
        void paintLegend (juce::Graphics& g, juce::Rectangle<int> area) const;

        ButtonLookAndFeel lookAndFeel;
        juce::TextButton updateButton;
        juce::TextButton manualButton{"Read the full manual"};
        juce::Rectangle<int> boxBounds;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
    };

    /** Opens the pages this build was configured with. */
    HelpButtonComponent() : HelpButtonComponent (Links::fromBuild()) {}
    explicit HelpButtonComponent (const Links& links);

    /** The update notice of the panel and the dot of the button; an empty version clears both. */
    void setUpdateVersion (const juce::String& version);

    HelpPanel& getPanel() noexcept { return panel; }
    bool isPanelOpen() const noexcept { return panelOpen; }
    bool isUpdateAvailable() const noexcept { return updateAvailable; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    HelpPanel panel;
    bool updateAvailable = false;
    bool panelOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpButtonComponent)
};
