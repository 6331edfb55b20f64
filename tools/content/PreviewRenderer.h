#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/content/ContentSource.h"
#include "tools/content/PreviewSettings.h"

namespace zorvik::content {

// The templates' preview videos, made by the app itself: `zorvik make` opens each template from
// the site being built (served on 127.0.0.1 for the purpose), fills it with the sample photos
// and records a short, small clip. Previews are kept in a cache folder named by a hash of what
// shapes them (the template's source files, its built bundle and archive, the photos' bytes, the
// preview format version), so a build renders only the previews whose inputs changed; the app's
// own bytes are left out on purpose, or every build of the app would render every preview
// again. A preview is written
// under a temporary name and renamed when complete.
class PreviewRenderer {
  public:
    PreviewRenderer(PreviewSettings settings, std::filesystem::path cacheFolder);

    // Renders the previews of templates that are not cached yet, serving `site` (already
    // written) for the makes, and drops cached previews no template uses any more. Throws
    // ContentError naming the template and the make's reason.
    void prepare(const std::vector<const ContentSource::Template*>& templates,
                 const std::filesystem::path& site);
    // The cached preview of a template (after prepare).
    std::filesystem::path fileOf(const ContentSource::Template& item) const;

    int rendered() const { return rendered_; }

  private:
    std::string keyOf(const ContentSource::Template& item, const std::filesystem::path& site) const;
    void render(const ContentSource::Template& item, const std::string& serverUrl,
                const std::filesystem::path& work, const std::filesystem::path& target) const;
    void dropUnused(const std::vector<const ContentSource::Template*>& templates) const;

    PreviewSettings settings_;
    std::filesystem::path folder_;
    std::string photosDigest_;
    std::map<std::filesystem::path, std::string> keys_;  // by template file, set by prepare
    int rendered_ = 0;
};

}  // namespace zorvik::content
