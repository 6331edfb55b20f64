#include "app/catalogue/SearchListBuilder.h"

#include "app/catalogue/MultipleCellTypesDemo.h"
#include "app/catalogue/SeachContentElemetn.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

namespace zorvik {

bool SearchListBuilder::build(eng::Ref<eng::Object>& templateThenList,
                              const eng::Ref<eng::Object>& parent, const char* name,
                              eng::Ref<eng::Object>& grid,
                              eng::Ref<MultipleCellTypesDemo>& controller,
                              const std::string& owner) {
    if (!templateThenList || !parent) {
        eng::Log::error(owner + " has no search list template");
        return false;
    }
    eng::Object& list = eng::instantiate(*templateThenList, parent.get());
    list.setName(name);
    list.setActive(true);
    templateThenList = &list;
    auto* element = list.getComponentInChildren<SeachContentElemetn>(true);
    grid = element != nullptr ? element->GridWithNameElements2 : eng::Ref<eng::Object>{};
    controller = grid ? grid->getComponent<MultipleCellTypesDemo>() : nullptr;
    if (!controller) {
        eng::Log::error("search list " + list.path() + " has no grid with a list controller");
        return false;
    }
    return true;
}

}  // namespace zorvik
