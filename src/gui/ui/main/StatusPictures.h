#pragma once

namespace qrv {
} // namespace qrv
