/*
 * Opens and closes panels in fixed steps: settle the owner, run the first hook, switch the root,
 * run the second hook. The stack builds on these steps to keep its top panel open. Pushing closes
 * the panel beneath but leaves it on the stack, and popping closes the top and opens the one
 * beneath again.
 */
#include "Game/Interface/UiPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiPanel::SetOpen(bool open)
{
    if (PE::Object::op_Implicit(root))
        root->SetShown(open);
}

bool UiPanel::IsOpen()
{
    // A panel without a root counts as closed; OpenBy and Close still run its hooks.
    return PE::Object::op_Implicit(root) && root->IsShown();
}

void UiPanel::OpenBy(Ref<PE::Object> by, Ref<UiPanel> panel)
{
    panel->owner = by;
    panel->OnOpening();
    panel->SetOpen(true);
    panel->OnOpened();
}

void UiPanel::Close(Ref<UiPanel> panel, bool keepOwner)
{
    // The owner is cleared before the hooks, so a panel let go by a stack finds none in OnClosing
    // or OnClosed.
    if (!keepOwner)
        panel->owner = nullptr;
    panel->OnClosing();
    panel->SetOpen(false);
    panel->OnClosed();
}

void UiPanelStack::Ctor()
{
    openPanels = brenic::New<PanelStack>();
}

void UiPanelStack::Push(Ref<UiPanel> panel)
{
    if (openPanels->get_Count() > 0)
        Close(openPanels->Peek(), false);
    OpenBy(Ref<PE::Object>(this), panel);
    // The panel joins the stack after its hooks have run, so Peek does not see this push from
    // OnOpening or OnOpened.
    openPanels->Push(panel);
}

void UiPanelStack::Pop()
{
    if (openPanels->get_Count() == 0)
        return;
    Close(openPanels->Pop(), false);
    if (openPanels->get_Count() > 0)
        OpenBy(Ref<PE::Object>(this), openPanels->Peek());
}
} // namespace Marrowtide

using Marrowtide::UiPanel;
using Marrowtide::UiPanelStack;
PLIMO_DESCRIBE(UiPanel, kMarrowtideImage, "", "UiPanel")
{
    d.Field("root", &UiPanel::root, brenic::kFieldPublic)
        .Field("owner", &UiPanel::owner, brenic::kFieldPublic);
    d.Method("OnOpening", &UiPanel::OnOpening);
    d.Method("OnOpened", &UiPanel::OnOpened);
    d.Method("OnClosing", &UiPanel::OnClosing);
    d.Method("OnClosed", &UiPanel::OnClosed);
    d.Method("SetOpen", &UiPanel::SetOpen);
    d.Method("IsOpen", &UiPanel::IsOpen);
}

PLIMO_DESCRIBE(UiPanelStack, kMarrowtideImage, "", "UiPanelStack")
{
    d.Field("openPanels", &UiPanelStack::openPanels);
    d.Method("Peek", &UiPanelStack::Peek);
    d.Method("Push", &UiPanelStack::Push);
    d.Method("Pop", &UiPanelStack::Pop);
}
