#pragma once

#include <QPointer>
#include <QString>

class RegisterMap;
class RequestEngine;
class SchemaDocument;
class SchemaEditor;

// The drive side of a capture: request 51 polls the chosen variable at the sampling interval
// through the schema window's request engine, and each result is decoded into the document
// and the variable's monitor-tree row. The engine's router restarts the polling after every
// successful result while the oscilloscope-active mark is set; its error handler retries
// through activate().
class OscDriveRequest {
public:
    // Takes the results and the retry of request 51 from the engine for its lifetime.
    OscDriveRequest(RequestEngine* engine, const RegisterMap* map, SchemaDocument* document,
                    SchemaEditor* editor);
    ~OscDriveRequest();
    OscDriveRequest(const OscDriveRequest&) = delete;
    OscDriveRequest& operator=(const OscDriveRequest&) = delete;

    // The variable (register-map name) and interval of the capture under way; running false
    // when stopped.
    void setCapture(const QString& name, double deltaT, bool running);
    bool running() const { return m_running; }

    // Defines request 51 for the variable and starts its polling, unless a transfer or
    // procedure holds the link: then the polling stops.
    void activate();
    void stop();
    // A successful result of request 51.
    void decodeResult();

    // Marks other than monitoring and oscilloscope-active: the link is busy.
    static bool linkBusy(const RequestEngine& engine);

private:
    QPointer<RequestEngine> m_engine;
    const RegisterMap* m_map;
    SchemaDocument* m_doc;
    QPointer<SchemaEditor> m_editor;
    QString m_name;
    double m_deltaT = 0.1;
    bool m_running = false;
};
