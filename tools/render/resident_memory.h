// The memory the process holds in RAM, for the long runs' reports.
#pragma once

long residentKilobytes();
