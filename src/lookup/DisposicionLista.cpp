/*
 * Turns column widths and the dialog's inner size into the sizes and positions of the list
 * dialog's parts, in twips. Both functions are plain arithmetic without state; the dialog converts
 * what they return to pixels.
 */
#include "DisposicionLista.h"

#include <cmath>

DisposicionLista::Anchos DisposicionLista::calcularAncho(const QList<double>& anchosColumnas,
                                                         double anchoPantalla) {
    Anchos a;
    for (double ancho : anchosColumnas)
        a.total += ancho;
    a.lista = a.total + 360;
    // Example: columns of 2880 and 1440 give total 4320, lista and franja 4680, barra 4320 and
    // maximoBarra round(5160 × 0.6) = 3096; the window is 4960 wide when 5040 is narrower than the
    // screen, else the screen width minus 480.
    a.franja = std::nearbyint(a.total) + 360;
    a.barra = a.total;
    // The platform's scroll bars stop at 32767; beyond a strip of 32700 the bar is simply full.
    a.maximoBarra = a.franja <= 32700 ? int(std::nearbyint((a.franja + 480) * 0.6)) : 32700;
    a.ventana = a.lista + 360 < anchoPantalla ? a.lista + 280 : anchoPantalla - 480;
    return a;
}

DisposicionLista::Medidas DisposicionLista::alRedimensionar(double alto, double ancho,
                                                            double altoMarco, double anchoMarco,
                                                            double altoBarra) {
    Medidas m;
    m.altoFranja = alto - altoMarco - 480;
    m.altoLista = m.altoFranja - altoMarco - 600;
    m.anchoFranja = ancho - 120;
    m.anchoLista = m.anchoFranja - 20;
    m.arribaMarco = alto - altoMarco - 420;
    m.arribaBarra = m.altoFranja - altoBarra - 120;
    m.anchoBarra = ancho - 120;
    m.izquierdaMarco = ancho / 2 - anchoMarco / 2;
    return m;
}
