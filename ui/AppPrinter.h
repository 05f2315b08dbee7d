#pragma once

class QPrinter;

// The application's printer: the one that Print Setup and Page Setup change
// and that printing and the preview use. Made on first use from the system's
// default printer; without any printer it writes PDF files. It goes away
// with the application object.
QPrinter& GetAppPrinter();
