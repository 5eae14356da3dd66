#include "editor/SettingsMenu.h"

#include "editor/PluginProcessorEditor.h"
#include "platform/BrowserLauncher.h"
#include "processor/PluginProcessor.h"
#include "resources/StoredTexts.h"

SettingsMenu::SettingsMenu (PluginProcessorEditor& e)
    : editor (e)
{
}

SettingsMenu::~SettingsMenu()
{
    // An open pop-up holds this look-and-feel and entries that act on the editor: take it
    // off the screen before either goes. Pop-ups close on any click outside them, so at
    // most one menu tree is open, and when it uses this look-and-feel it is this one.
    if (isShowingMenu())
        juce::PopupMenu::dismissAllActiveMenus();
}

bool SettingsMenu::isShowingMenu() const
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i))
            if (&c->getLookAndFeel() == &lookAndFeel)
                return true;
    return false;
}

void SettingsMenu::showMenu (juce::Component* target)
{
    const auto mouse = juce::Desktop::getMousePosition();
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (target)
                       .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 })
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
    buildPopupMenu().showMenuAsync (options);
}

juce::PopupMenu SettingsMenu::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    addEntries (menu, SettingsMenuEntry::makeEntries (readInputs()));
    return menu;
}

void SettingsMenu::addEntries (juce::PopupMenu& menu, const std::vector<SettingsMenuEntry>& entries)
{
    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case SettingsMenuEntry::Kind::separator:
                menu.addSeparator();
                break;

            case SettingsMenuEntry::Kind::subMenu:
            {
                juce::PopupMenu subMenu;
                addEntries (subMenu, entry.subEntries);
                menu.addSubMenu (entry.text, subMenu, entry.enabled);
                break;
            }

            case SettingsMenuEntry::Kind::item:
            {
                juce::PopupMenu::Item item (entry.text);
                item.setEnabled (entry.enabled);
                juce::Component::SafePointer<SettingsMenu> self (this);
                item.setAction ([self, entry]
                {
                    if (self != nullptr)
                        self->perform (entry);
                });
                menu.addItem (std::move (item));
                break;
            }
        }
    }
}

SettingsMenuEntry::Inputs SettingsMenu::readInputs() const
{
    SettingsMenuEntry::Inputs inputs;
    auto& processor = editor.processor;
    if (processor.spinDownModeParameter != nullptr)
        inputs.mode = juce::roundToInt (processor.spinDownModeParameter->get());
    inputs.fadeOut = processor.shouldFadeOut.load();
    inputs.currentScale = editor.scalingManager.currentScale;
    inputs.scaleUpFits = editor.scaleFitsDisplay (ScalingManager::largeScale);

    if (editor.presetManager != nullptr)
    {
        inputs.defaultPresets = editor.presetManager->listDefaultPresets();
        inputs.userPresets = editor.presetManager->listPresets (PresetManager::FolderType::userPresets);
    }
    return inputs;
}

void SettingsMenu::perform (const SettingsMenuEntry& entry)
{
    using Action = SettingsMenuEntry::Action;
    switch (entry.action)
    {
        case Action::none: break;
        case Action::viewLicence: editor.processor.copyrightDialogRequested.store (true); break;
        case Action::viewManual: openManual(); break;
        case Action::disableFadeout: editor.setFadeout (false); break;
        case Action::enableFadeout: editor.setFadeout (true); break;
        case Action::loadPreset: editor.loadPreset (entry.presetName); break;
        case Action::savePreset: editor.processor.savePresetDialogRequested.store (true); break;
        case Action::viewPresetFolder: revealPresetFolder(); break;
        case Action::scaleDown:
            editor.scalingManager.setScale (ScalingManager::normalScale);
            editor.applyScale();
            break;
        case Action::scaleUp:
            editor.scalingManager.setScale (ScalingManager::largeScale);
            editor.applyScale();
            break;
    }
}

void SettingsMenu::openManual()
{
    // Only an http or https address is opened, and never through a shell.
    const auto& address = StoredTexts::get (StoredTexts::Id::manualPageAddress);
    if (address.isNotEmpty())
        BrowserLauncher::openWebAddress (address);
}

void SettingsMenu::revealPresetFolder()
{
    const auto path = PresetManager::getPresetRootFolder();
    if (path.isEmpty())
        return;

    const juce::File root (path);
    if (root.exists())
        BrowserLauncher::openFolder (root);
}
