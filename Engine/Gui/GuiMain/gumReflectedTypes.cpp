// Reflection registration of the GUI's element classes.
#include "Engine/Gui/GuiMain/gumReflectedTypes.h"

namespace Korrin
{
    // Registers gumBase, the base of the GUI objects. The class is not part of the engine yet, so there is nothing
    // to file: the builder is left as it was given.
    void registerGumBaseReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers gumElement, the GUI element (derived from gumBase). The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerGumElementReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers gumTextPresenter, the element that lays out text. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerGumTextPresenterReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
