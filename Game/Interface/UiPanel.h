#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// A window whose open state is its root element's layer. Stacks and navigators open and close panels
// through the same steps, so that every panel's hooks run in one order.

namespace Marrowtide
{
class UiPanel : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiPanel, PlimoEngine::MonoBehaviour)
public:
    void SetOpen(bool open);
    bool IsOpen();

    virtual void OnOpening() {}
    virtual void OnOpened() {}
    virtual void OnClosing() {}
    virtual void OnClosed() {}

    // The owner is set before the hooks run, so that an opened panel can ask it for more.
    static void OpenBy(brenic::Ref<PlimoEngine::Object> owner, brenic::Ref<UiPanel> panel);
    // A navigator keeps being the owner of the panels it closes; a stack lets them go.
    static void Close(brenic::Ref<UiPanel> panel, bool keepOwner);

    brenic::Ref<UiElement> root;
    brenic::Ref<PlimoEngine::Object> owner;
};

class UiPanelStack : public UiPanel
{
    PLIMO_CLASS(UiPanelStack, UiPanel)
public:
    using PanelStack = System::Collections::Generic::Stack<brenic::Ref<UiPanel>>;

    void Ctor();
    brenic::Ref<UiPanel> Peek() { return openPanels->Peek(); }
    void Push(brenic::Ref<UiPanel> panel);
    void Pop();

    brenic::Ref<PanelStack> openPanels;
};
} // namespace Marrowtide
