#pragma once
// The self-update service's network: the host's download code, held to https and a size cap.
#include <memory>

#include "shell/update/updater.h"

namespace host {

std::shared_ptr<shell::update::transport> make_update_transport();

}  // namespace host
