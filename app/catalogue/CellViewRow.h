#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/catalogue/HomeContent_ScrollData.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/RowData.h"
#include "engine/core/Ref.h"
#include "engine/ui/RecycledListCell.h"

namespace zorvik {

// One visible row of a recycled template list: two template items side by side (the second
// replaced by an empty filler when the list has an odd count), or one music item.
// Each template item is a HomeVideo_Data; filling it names its object after the template, so
// scripts find it by name.
class CellViewRow : public eng::ui::RecycledListCell {
  public:
    RowData _rowData;
    bool isAudioData = false;
    eng::Ref<HomeVideo_Data> _videoData;
    eng::Ref<HomeVideo_Data> _videoData_1;
    eng::Ref<eng::Object> _audioData;
    eng::Ref<eng::Object> paddingObject;
    // The templates of the list this row belongs to.
    std::shared_ptr<const HomeContent_ScrollData> parentObject;

    // Shows the templates of data index r: 2r and 2r + 1 (or the music item r).
    void SetData(const RowData& data);

    static void registerType();

  private:
    void setAudioItem(std::size_t index);
    void setTemplateItem(HomeVideo_Data& item, std::size_t index);
};

}  // namespace zorvik
