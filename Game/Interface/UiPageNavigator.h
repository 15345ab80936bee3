#pragma once

#include "Game/Interface/UiPanel.h"

// Named pages over a set of panels, with a history for going back. Panels that stay on the new page
// are left alone, so their hooks do not run.

namespace Marrowtide
{
class UiPage : public System::Object
{
    PLIMO_CLASS(UiPage, System::Object)
public:
    static const char* const kDefaultName;

    void Ctor();

    brenic::Ref<System::String> name;
    brenic::Ref<System::Collections::Generic::List<int32_t>> panelIndices;
};

class UiPageNavigator : public UiPanel
{
    PLIMO_CLASS(UiPageNavigator, UiPanel)
public:
    using PanelList = System::Collections::Generic::List<brenic::Ref<UiPanel>>;
    using PageList = System::Collections::Generic::List<brenic::Ref<UiPage>>;
    using PageStack = System::Collections::Generic::Stack<brenic::Ref<UiPage>>;

    void Ctor();
    static brenic::Ref<UiPageNavigator> Find(brenic::Ref<System::String> name);

    brenic::Ref<UiPage> get_CurrentPage();
    void ShowStartPage();
    void ShowPageNamed(brenic::Ref<System::String> pageName);
    void ShowPageAt(int32_t index);
    void ShowPage(brenic::Ref<UiPage> page);
    void Back();

    brenic::Ref<PanelList> panels;
    brenic::Ref<PageList> pages;
    bool openOnStart;
    int32_t startPage;
    brenic::Ref<PageStack> history;

private:
    void Start();
};
} // namespace Marrowtide
