#pragma once

class NetworkMonitor;

// Registry entry of the process-wide network monitor; listen to its onlineChanged().
NetworkMonitor *networkMonitorProvider();
